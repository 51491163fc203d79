/*
 * Makes and releases the single shared FileType "files12", with empty extensions, Mac type and
 * creator.
 */
#include "app/file_types.h"

namespace FileTypes1 {

std::shared_ptr<FileType> pFiles12;

void _Initialize() {
  pFiles12 = std::make_shared<FileType>();
  pFiles12->Name = "files12";
  pFiles12->Extensions = "";
  pFiles12->MacType = "";
  pFiles12->MacCreator = "";
}

void Release() { pFiles12.reset(); }

}  // namespace FileTypes1
