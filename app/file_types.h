#pragma once
// The file type set: one type, "files12", that admits every file whatever its name or type.
#include <memory>
#include <string>

namespace FileTypes1 {

struct FileType {
  std::string Name;
  std::string Extensions;
  std::string MacType;
  std::string MacCreator;
};

extern std::shared_ptr<FileType> pFiles12;

// Defines "files12"; called once at start-up.
void _Initialize();
// Releases it at the end of the run.
void Release();

}  // namespace FileTypes1
