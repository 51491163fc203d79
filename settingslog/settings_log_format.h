#pragma once
// The settings log's text: a 17-line header of ten main-window fields, then one block of lines
// per clip. The writer and the reader share the names here; both live in Window1's methods.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/folderitemand.h"

inline constexpr const char* kSettingsLogName = "Kovrel log.txt";
inline constexpr int kSettingsLogHeaderLines = 17;

// The ten logged fields in header order: passf(0..3), extensionsf, wwfield, HField,
// gettingthere, haivy, haivy1.
using SettingsLogFields = std::array<std::string, 10>;

// The header's 17 lines for these field texts and this many clips.
std::vector<std::string> SettingsLogHeaderLines(const SettingsLogFields& fields, int32_t clipCount);

// The block of the clip at `index` (counted from 0) of the clip list.
std::vector<std::string> SettingsLogClipBlock(int32_t index, const folderitemand& clip);

// The header line (counted from 1) each logged field is read from, in SettingsLogFields order.
inline constexpr std::array<int, 10> kSettingsLogFieldLines{1, 2, 3, 4, 6, 8, 9, 11, 12, 13};
