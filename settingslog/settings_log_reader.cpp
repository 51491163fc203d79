// The settings log reader and the "opn" button.
#include <memory>

#include "app/window1.h"
#include "engine/module1.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"
#include "platform/media/picture.h"
#include "settingslog/settings_log_format.h"
#include "settingslog/textinputstreamb.h"

namespace {

using platform::CDbl;
using Module1::rvaluedd;

int32_t WholeValue(const std::string& line) { return platform::DoubleToInt(platform::Val(rvaluedd(line))); }

// The next line when it starts with `prefix` (letter case ignored); otherwise the reader steps
// back so that the line is offered to the next probe.
bool Probe(textinputstreamb& in, const char* prefix, std::string& line) {
  line = in.readline();
  if (platform::StartsWithIgnoreCase(line, prefix)) return true;
  in.position(in.position() - 1);
  return false;
}

// The clip's movie is looked for in the log's own folder only. A name the folder cannot hold
// as a child ("", "..", one with "/") would reach elsewhere or nowhere: such a clip gets a
// reference to no file at all, so it has an empty name and duration 0.
folderitemandPtr ClipNamed(const platform::FolderItemPtr& folder, const std::string& name) {
  platform::FolderItemPtr file = folder ? folder->Child(name) : nullptr;
  if (!file) file = std::make_shared<platform::FolderItem>(std::filesystem::path());
  return std::make_shared<folderitemand>(file);
}

// One clip block, from its name line to its end line; the optional groups are probed in the
// order the writer writes them.
folderitemandPtr ReadClipBlock(textinputstreamb& in, const platform::FolderItemPtr& folder) {
  const folderitemandPtr clip = ClipNamed(folder, rvaluedd(in.readline()));
  folderitemand& c = *clip;
  c.startTime = CDbl(rvaluedd(in.readline()));
  std::string line;
  if (Probe(in, "file gettingthere", line)) {
    c.gettingthere[0] = CDbl(rvaluedd(line));
    c.gettingthere[1] = CDbl(rvaluedd(in.readline()));
  }
  if (Probe(in, "increment", line)) c.incrementwithothermov = true;
  if (Probe(in, "brigh", line)) c.brightness = WholeValue(line);
  if (Probe(in, "contr", line)) c.contrast = WholeValue(line);
  if (Probe(in, "Zoom", line)) {
    c.zoomv = CDbl(rvaluedd(line));
    c.zoomx = CDbl(rvaluedd(in.readline()));
    c.zoomy = CDbl(rvaluedd(in.readline()));
  }
  if (Probe(in, "is solid", line)) {
    c.hasSolidColorNo = true;
    const int32_t red = WholeValue(in.readline());
    const int32_t green = WholeValue(in.readline());
    const int32_t blue = WholeValue(in.readline());
    c.solidColor_bath = platform::RGB(red, green, blue);
  }
  in.readline();  // the end line, not checked
  return clip;
}

}  // namespace

void Window1::logb1_Action(platform::BevelButton&) { Readlog(); }

void Window1::Readlog() {
  const platform::FolderItemPtr file = platform::GetOpenFolderItem("files12");
  if (!file) return;
  textinputstreamb in(file);
  const platform::FolderItemPtr folder = file->Parent();
  if (!in.ti) return;

  fft.clear();
  SettingsLogFields fields;
  for (int line = 1, field = 0; line <= kSettingsLogHeaderLines; ++line) {
    const std::string text = in.readline();
    if (field < int(fields.size()) && kSettingsLogFieldLines[std::size_t(field)] == line)
      fields[std::size_t(field++)] = rvaluedd(text);
  }
  passf(0).SetText(fields[0]);
  passf(1).SetText(fields[1]);
  passf(2).SetText(fields[2]);
  passf(3).SetText(fields[3]);
  extensionsf().SetText(fields[4]);
  wwfield().SetText(fields[5]);
  HField().SetText(fields[6]);
  gettingthere().SetText(fields[7]);
  haivy().SetText(fields[8]);
  haivy1().SetText(fields[9]);

  // At least one block, even when nothing follows the header.
  do {
    fft.push_back(ReadClipBlock(in, folder));
    platform::RuntimeBackgroundTask();
  } while (!in.eof());

  fileeditnavi(0);
  in.Close();
}
