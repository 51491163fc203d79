#pragma once
// Fixture movies that many tests make alike (the same clip of numbered frames, the same giant
// movie) are made once per build tree and copied after. CTest runs tests as separate processes
// at once, so the one that makes a fixture holds a lock on it and moves the finished file into
// the cache in one rename; the others wait for it and copy.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Like Ffmpeg(args), whose last argument is the output file: the first run of these arguments
// (the output's folder and name aside, its extension kept) in this build tree makes the file
// into the cache, and every run copies it from there to the output. Only for arguments that
// name no input file, since a file's content is not part of what tells two runs apart.
bool FfmpegOnce(const std::vector<std::string>& args);

// The cached file itself, for a caller that only reads it: a giant movie need not be copied.
// Empty when ffmpeg fails. `extension` picks the container (".mp4").
std::filesystem::path SharedFfmpegFile(std::vector<std::string> args, const std::string& extension);

}  // namespace testsupport
