#pragma once
// The settings log's line reader: the whole file read at once into lines, handed out one at a
// time, with the position settable so that the reader can step back one line after a probe.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/folderitem.h"

class textinputstreamb {
public:
  // Reads every line of `file` (none: nothing happens). `ti` stays set when the file opened as
  // text, though the stream is already closed.
  explicit textinputstreamb(const platform::FolderItemPtr& file);

  // The line at `pos`, or "" past either end; `pos` grows by one either way.
  std::string readline();
  bool eof() const;  // `pos` lies past the last line
  void position(int32_t value) { pos = value; }
  int32_t position() const { return pos; }
  void Close() {}  // the constructor closed the file

  std::shared_ptr<platform::TextInputStream> ti;
  int32_t pos = 0;
  std::vector<std::string> lines;
};
