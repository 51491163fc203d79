// The current clip, the move of the clip editor through the list, and the list commands:
// "prev file", "next file", "up", "down", "remove" and "Clear files".
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "app/window1.h"
#include "editor/clip_list_index.h"
#include "platform/ui/dialogs.h"

int32_t WrappedClipIndex(int32_t index, std::size_t count) {
  const int32_t last = int32_t(count) - 1;
  if (index > last) return 0;
  if (index < 0) return last;
  return index;
}

folderitemandPtr Window1::Fftcur() {
  // Checked: a render removes clips without moving curfile, and an index past the end must not
  // read outside the list.
  if (curfile < 0 || std::size_t(curfile) >= fft.size()) return nullptr;
  return fft[std::size_t(curfile)];
}

void Window1::fileeditnavi(int32_t d) {
  // Widened: a step added to an index near the Int32 limit must wrap, not overflow.
  const int64_t moved = std::clamp<int64_t>(int64_t(curfile) + d, INT32_MIN, INT32_MAX);
  curfile = d == 1000 ? 0 : WrappedClipIndex(int32_t(moved), fft.size());
  fileeditupdateinformationtofewplaces();
}

void Window1::BevelButton1_Action(platform::BevelButton&) { fileeditnavi(-1); }
void Window1::BevelButton2_Action(platform::BevelButton&) { fileeditnavi(1); }

// "up": the current clip moves one place later and the editor follows it.
void Window1::fileupb_Action(platform::BevelButton&) {
  folderitemandPtr clip = Fftcur();
  if (!clip || std::size_t(curfile) + 1 == fft.size()) return;
  fft.erase(fft.begin() + curfile);
  fft.insert(fft.begin() + curfile + 1, clip);
  ++curfile;
  fileeditupdateinformationtofewplaces();
}

// "down": the current clip moves one place earlier and the editor follows it.
void Window1::filedownb_Action(platform::BevelButton&) {
  folderitemandPtr clip = Fftcur();
  if (!clip || curfile == 0) return;
  fft.erase(fft.begin() + curfile);
  fft.insert(fft.begin() + curfile - 1, clip);
  --curfile;
  fileeditupdateinformationtofewplaces();
}

// "remove": the clip after the removed one becomes current, or the new last one. An index left
// past the end by a render removes nothing: the clip there is not the one the editor shows.
void Window1::filedownb1_Action(platform::BevelButton&) {
  if (Fftcur()) fft.erase(fft.begin() + curfile);
  const int32_t last = int32_t(fft.size()) - 1;
  if (curfile > last) curfile = last;
  fileeditupdateinformationtofewplaces();
}

void Window1::BevelButton15_Action(platform::BevelButton&) {
  const int answer = platform::MsgBox(
      "Are you sure you want to clear the file list from one or multiple drag&dropped files?",
      platform::kMsgBoxYesNo, "");
  if (answer == platform::kAnswerYes) ClearfileList();
}

void Window1::ClearfileList() {
  fft.clear();
  fileeditupdateinformationtofewplaces();
  qtp1().moviep = nullptr;
  qtp1().SetMovie(nullptr);
  qtp1().Cue();
  filewidthsforscalingtest.clear();
  filewidthsforscalingtestcheckedoff = false;
}
