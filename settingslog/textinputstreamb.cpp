#include "settingslog/textinputstreamb.h"

#include <cstddef>
#include <limits>

#include "platform/ui/events.h"

textinputstreamb::textinputstreamb(const platform::FolderItemPtr& file) {
  if (!file) return;
  ti = file->OpenAsTextFile();
  if (!ti) return;
  // The platform's text files are UTF-8 bytes as they are: nothing to set for the encoding.
  while (!ti->EndOfFile()) {
    lines.push_back(ti->ReadLine());
    platform::RuntimeBackgroundTask();
  }
  ti->Close();
}

std::string textinputstreamb::readline() {
  std::string line;
  if (pos >= 0 && std::size_t(pos) < lines.size()) line = lines[std::size_t(pos)];
  // Past the end the position keeps counting, but never wraps round to a line again.
  if (pos < std::numeric_limits<int32_t>::max()) ++pos;
  return line;
}

bool textinputstreamb::eof() const { return pos < 0 ? lines.empty() : std::size_t(pos) >= lines.size(); }
