#pragma once
// Files the program writes by path, opened through the same regular-file gate as those it reads:
// a named pipe in the file's place would hold the open until some reader came, and a socket or
// a device is no file to save into.
#include <cstddef>
#include <filesystem>

#include "platform/core/open_files.h"

namespace platform {

// Opens `path` for writing as a regular file, links followed: a new one (0666 less the umask) or
// an existing one truncated. Anything else standing there is refused at once, never waited on:
// an empty descriptor then, with errno ENXIO (the system's own answer for a pipe without reader
// or a socket, given for a device too); errno gives the reason for every other failure.
FileDescriptor CreateRegularFile(const std::filesystem::path& path);

// Writes all `size` bytes at the descriptor's position, through short writes and signals; false
// with errno set when the system refuses.
bool WriteWhole(int fd, const char* bytes, std::size_t size);

}  // namespace platform
