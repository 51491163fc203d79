// Dialogs answered from a script, for tests.
#include "platform/ui/dialogs.h"

namespace platform {

namespace {

// Pops and returns the oldest scripted answer, or `fallback` when the test queued none, so running
// out of answers gives the default instead of failing.
template <class T>
T TakeFront(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T front = std::move(queue.front());
  queue.pop_front();
  return front;
}

}  // namespace

// Filters `shown` by kind, leaving out folder, open, color and compression dialogs.
std::vector<std::string> ScriptedDialogs::Messages() const {
  std::vector<std::string> texts;
  for (const Shown& item : shown)
    if (item.kind == "msgbox") texts.push_back(item.text);
  return texts;
}

int ScriptedDialogs::MsgBox(const std::string& text, int buttons, const std::string&) {
  shown.push_back({"msgbox", text, ""});
  // An unscripted yes/no box answers Yes, any other Ok; the title is neither recorded nor used.
  return TakeFront(msgBoxAnswers, buttons == kMsgBoxYesNo ? int(kAnswerYes) : int(kAnswerOk));
}

FolderItemPtr ScriptedDialogs::SelectFolder(const std::string& prompt, const FolderItemPtr& initial) {
  // Records the starting folder's absolute path, or an empty string when none was given.
  shown.push_back({"folder", prompt, initial ? initial->AbsolutePath() : ""});
  return TakeFront(folderAnswers, FolderItemPtr());
}

FolderItemPtr ScriptedDialogs::GetOpenFolderItem(const std::string& fileType) {
  shown.push_back({"open", fileType, ""});
  return TakeFront(openAnswers, FolderItemPtr());
}

bool ScriptedDialogs::SelectColor(Color& color, const std::string& prompt) {
  shown.push_back({"color", prompt, ""});
  // An empty optional, queued or defaulted, means cancel: `color` is left unchanged and false is
  // returned.
  std::optional<Color> answer = TakeFront(colorAnswers, std::optional<Color>());
  if (!answer) return false;
  color = *answer;
  return true;
}

bool ScriptedDialogs::RequestCompressionSettings(const Picture*, CompressionSettings& settings) {
  shown.push_back({"compression", "", ""});
  auto answer = TakeFront(compressionAnswers, std::optional<CompressionSettings>());
  if (!answer) return false;
  settings = *answer;
  return true;
}

}  // namespace platform
