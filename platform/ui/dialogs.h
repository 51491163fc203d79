#pragma once
// Every modal dialog goes through one interface: QtDialogs for the program, ScriptedDialogs
// for tests, which answer from a script and record what was shown.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture.h"

namespace platform {

enum MsgBoxButtons { kMsgBoxOk = 0, kMsgBoxYesNo = 4 };
enum MsgBoxAnswer { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

class Dialogs {
public:
  virtual ~Dialogs() = default;
  virtual int MsgBox(const std::string& text, int buttons, const std::string& title) = 0;
  // The folder the user chose, or none when cancelled.
  virtual FolderItemPtr SelectFolder(const std::string& prompt, const FolderItemPtr& initial) = 0;
  // The file the user chose, or none when cancelled. `fileType` names the admitted type.
  virtual FolderItemPtr GetOpenFolderItem(const std::string& fileType) = 0;
  // True with `color` set when the user chose one.
  virtual bool SelectColor(Color& color, const std::string& prompt) = 0;
  // True with `settings` changed when the user confirmed.
  virtual bool RequestCompressionSettings(const Picture* preview, CompressionSettings& settings) = 0;
};

// The dialogs in use; QtDialogs until SetDialogs replaces them.
Dialogs& CurrentDialogs();
// Installs `dialogs`, returning the previous ones.
std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs);

// Framework-style calls.
int MsgBox(const std::string& text, int buttons = kMsgBoxOk, const std::string& title = "");
FolderItemPtr SelectFolderDialog(const std::string& prompt, const FolderItemPtr& initial = nullptr);
FolderItemPtr GetOpenFolderItem(const std::string& fileType);
bool SelectColor(Color& color, const std::string& prompt);

class QtDialogs : public Dialogs {
public:
  int MsgBox(const std::string& text, int buttons, const std::string& title) override;
  FolderItemPtr SelectFolder(const std::string& prompt, const FolderItemPtr& initial) override;
  FolderItemPtr GetOpenFolderItem(const std::string& fileType) override;
  bool SelectColor(Color& color, const std::string& prompt) override;
  bool RequestCompressionSettings(const Picture* preview, CompressionSettings& settings) override;
};

// Answers from queues filled by the test; an empty queue gives the default answer (Ok / Yes for
// message boxes, cancel for the others). Everything shown is recorded in order.
class ScriptedDialogs : public Dialogs {
public:
  struct Shown {
    std::string kind;  // "msgbox", "folder", "open", "color", "compression"
    std::string text;  // the message or prompt
    std::string initial;  // the folder chooser's starting folder, "" when none
  };

  std::deque<int> msgBoxAnswers;
  std::deque<FolderItemPtr> folderAnswers;  // none = cancel
  std::deque<FolderItemPtr> openAnswers;
  std::deque<std::optional<Color>> colorAnswers;
  std::deque<std::optional<CompressionSettings>> compressionAnswers;
  std::vector<Shown> shown;

  std::vector<std::string> Messages() const;  // texts of the message boxes shown, in order

  int MsgBox(const std::string& text, int buttons, const std::string& title) override;
  FolderItemPtr SelectFolder(const std::string& prompt, const FolderItemPtr& initial) override;
  FolderItemPtr GetOpenFolderItem(const std::string& fileType) override;
  bool SelectColor(Color& color, const std::string& prompt) override;
  bool RequestCompressionSettings(const Picture* preview, CompressionSettings& settings) override;
};

}  // namespace platform
