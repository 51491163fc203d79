#pragma once
// Text and number services: parsing, formatting, the one Double-to-Integer conversion.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The program's only Double-to-Integer conversion: truncates toward zero, except that a value
// within a relative kWholeTolerance of a whole number gives that whole number; saturates at the
// Int32 limits, NaN gives 0 (a plain cast of an out-of-range double is undefined behaviour).
constexpr double kWholeTolerance = 1e-9;
int32_t DoubleToInt(double value);

// Read the leading number of a text (optional sign, digits, point, exponent; leading blanks
// skipped). Empty or non-numeric text gives 0.
double CDbl(std::string_view text);
double Val(std::string_view text);

// A whole number of any size in plain decimal; other values with up to 7 significant digits.
std::string Str(double value);

// Masks: "#.##", "#.###", "#.#", "#", "##", "000.0", "00000". "0" is a digit always shown,
// "#" a digit shown when significant. Format(0, "#.##") gives "0"; whole numbers get no point.
std::string Format(double value, std::string_view mask);

// Comparison that ignores letter case (Unicode-aware for UTF-8 text).
int CompareIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Split at every occurrence of the separator; "" gives one empty field.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
// Field n (counted from 1) of text split at separator; "" when there is no such field.
std::string NthField(std::string_view text, std::string_view separator, int n);

// A uniform random number in [0, 1).
double Rnd();

}  // namespace platform
