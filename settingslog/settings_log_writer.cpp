// The settings log writer and the "log" button (a contextual click on it reads a log instead).
#include <cstddef>

#include "app/window1.h"
#include "engine/module1.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"
#include "settingslog/settings_log_format.h"

namespace {

const std::string kRule = "------------";

// A line break inside a value would split its line and shift every later line, which the
// reader takes by position: the break is written as a space.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string Whole(int32_t value) { return std::to_string(value); }

SettingsLogFields LoggedFields(Window1& w) {
  return {w.passf(0).Text(),      w.passf(1).Text(), w.passf(2).Text(),        w.passf(3).Text(),
          w.extensionsf().Text(), w.wwfield().Text(), w.HField().Text(),        w.gettingthere().Text(),
          w.haivy().Text(),       w.haivy1().Text()};
}

void WriteLogLines(Window1& w, platform::TextOutputStream& out) {
  for (const std::string& line : SettingsLogHeaderLines(LoggedFields(w), int32_t(w.fft.size())))
    out.WriteLine(line);
  // The list is read again at every pass: the background task may run handlers that change it.
  for (std::size_t i = 0; i < w.fft.size(); ++i) {
    const folderitemandPtr clip = w.fft[i];
    if (clip)
      for (const std::string& line : SettingsLogClipBlock(int32_t(i), *clip)) out.WriteLine(line);
    platform::RuntimeBackgroundTask();
  }
}

}  // namespace

std::vector<std::string> SettingsLogHeaderLines(const SettingsLogFields& f, int32_t clipCount) {
  std::vector<std::string> lines{"p1:" + f[0],
                                 "p2:" + f[1],
                                 "p3:" + f[2],
                                 "p4:" + f[3],
                                 kRule,
                                 "Extensions:" + f[4],
                                 kRule,
                                 "Output Width:" + f[5],
                                 "Output Height:" + f[6],
                                 kRule,
                                 "gettingthere:" + f[7],
                                 "Fading:" + f[8],
                                 "Equal Fade Duration:" + f[9],
                                 kRule,
                                 std::string(24, '_'),
                                 Whole(clipCount) + " files...",
                                 kRule};
  for (std::string& line : lines) line = OneLine(line);
  return lines;
}

std::vector<std::string> SettingsLogClipBlock(int32_t index, const folderitemand& c) {
  using platform::Format;
  const std::string name = c.f ? c.f->Name() : "";
  std::vector<std::string> lines{"File " + Whole(index + 1) + ":" + OneLine(name),
                                 "file start:" + Format(c.startTime, "#.##")};
  if (c.gettingthere[0] > 0 || c.gettingthere[1] > 0) {
    lines.push_back("file gettingthere:" + Format(c.gettingthere[0], "#.##"));
    lines.push_back("file gettingthere 2:" + Format(c.gettingthere[1], "#.##"));
  }
  if (c.incrementwithothermov) lines.push_back("Increment with other mov:Checked");
  if (c.brightness != 0) lines.push_back("Brightness:" + Whole(c.brightness));
  if (c.contrast != 0) lines.push_back("Contrast:" + Whole(c.contrast));
  if (c.zoomv > 100) {
    lines.push_back("Zoom:" + Format(c.zoomv, "#"));
    lines.push_back("Zoom X:" + Format(c.zoomx, "#"));
    lines.push_back("Zoom Y:" + Format(c.zoomy, "#"));
  }
  if (c.hasSolidColorNo) {
    const uint32_t rgb = c.solidColor_bath.Rgb();
    lines.push_back("Is Solid Color:Yes");
    lines.push_back("Red:" + Whole(int32_t((rgb >> 16) & 0xFF)));
    lines.push_back("Green:" + Whole(int32_t((rgb >> 8) & 0xFF)));
    lines.push_back("Blue:" + Whole(int32_t(rgb & 0xFF)));
  }
  lines.push_back("///////////");
  return lines;
}

void Window1::logb_Action(platform::BevelButton&) {
  if (platform::IsContextualClick())
    Readlog();
  else
    Writelog();
}

void Window1::Writelog() {
  // No clip at curfile (an empty list, or an index a render left past the end): the editor
  // shows no clip whose folder the log could go to.
  const folderitemandPtr current = Fftcur();
  if (!current || !current->f) return;
  const platform::FolderItemPtr target =
      Module1::Childfamilymadness1253(current->f->Parent(), kSettingsLogName);
  if (!target) return;
  const auto out = target->CreateTextFile();
  if (!out) return;
  // A cut-off log would read back as a shorter mix: a log not written whole is removed, silently.
  bool written = false;
  try {
    WriteLogLines(*this, *out);
    written = out->Close();
  } catch (...) {
    out->Close();
    target->Delete();
    throw;
  }
  if (!written) target->Delete();
}
