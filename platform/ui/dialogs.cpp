// The dialogs in use, and the Qt dialogs of the program.
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include "platform/ui/compression_dialog.h"
#include "platform/media/compression_request.h"

namespace platform {

namespace {

std::unique_ptr<Dialogs>& Installed() {
  static std::unique_ptr<Dialogs> dialogs;
  return dialogs;
}

// Widgets need a QApplication; without one a dialog answers as if cancelled.
bool CanShowWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

FolderItemPtr ItemFromPath(const QString& path) {
  if (path.isEmpty()) return nullptr;
  return FolderItem::FromPath(QFile::encodeName(path).toStdString());
}

// The writer asks through a request of its own; whichever dialogs are current answer it.
void AnswerCompressionRequests() {
  SetCompressionSettingsRequest([](const Picture* preview, CompressionSettings& settings) {
    return CurrentDialogs().RequestCompressionSettings(preview, settings);
  });
}

// The window a dialog belongs to: the active one, or, when none is, the one the last dialog
// belonged to (a dialog shown right after another opens before the focus has come back).
QWidget* DialogOwner() {
  static QPointer<QWidget> last;
  if (QWidget* active = QApplication::activeWindow()) last = active;
  return last && last->isVisible() ? last.data() : nullptr;
}

// Hands the keyboard back to the dialog's owner when the dialog closes. Without a window manager
// nobody else does: no window would be active, and Ctrl+Q and every other key would go nowhere.
class OwnerReactivated {
public:
  OwnerReactivated() : owner_(DialogOwner()) {}
  ~OwnerReactivated() {
    if (owner_ && owner_->isVisible()) owner_->activateWindow();
  }
  OwnerReactivated(const OwnerReactivated&) = delete;
  OwnerReactivated& operator=(const OwnerReactivated&) = delete;
  QWidget* Owner() const { return owner_; }

private:
  QPointer<QWidget> owner_;
};

}  // namespace

Dialogs& CurrentDialogs() {
  auto& dialogs = Installed();
  if (!dialogs) {
    dialogs = std::make_unique<QtDialogs>();
    AnswerCompressionRequests();
  }
  return *dialogs;
}

std::unique_ptr<Dialogs> SetDialogs(std::unique_ptr<Dialogs> dialogs) {
  std::swap(Installed(), dialogs);
  AnswerCompressionRequests();
  return dialogs;
}

int MsgBox(const std::string& text, int buttons, const std::string& title) {
  return CurrentDialogs().MsgBox(text, buttons, title);
}
FolderItemPtr SelectFolderDialog(const std::string& prompt, const FolderItemPtr& initial) {
  return CurrentDialogs().SelectFolder(prompt, initial);
}
FolderItemPtr GetOpenFolderItem(const std::string& fileType) {
  return CurrentDialogs().GetOpenFolderItem(fileType);
}
bool SelectColor(Color& color, const std::string& prompt) {
  return CurrentDialogs().SelectColor(color, prompt);
}

int QtDialogs::MsgBox(const std::string& text, int buttons, const std::string& title) {
  const bool yesNo = buttons == kMsgBoxYesNo;
  if (!CanShowWidgets()) return yesNo ? kAnswerNo : kAnswerOk;
  const OwnerReactivated owner;
  QMessageBox box(owner.Owner());
  box.setText(FromUtf8(text));
  box.setWindowTitle(FromUtf8(title));
  box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  int answer = box.exec();
  if (!yesNo) return kAnswerOk;
  return answer == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

FolderItemPtr QtDialogs::SelectFolder(const std::string& prompt, const FolderItemPtr& initial) {
  if (!CanShowWidgets()) return nullptr;
  QString start = initial ? QFile::decodeName(initial->AbsolutePath().c_str()) : QString();
  const OwnerReactivated owner;
  return ItemFromPath(QFileDialog::getExistingDirectory(owner.Owner(),
                                                        FromUtf8(prompt), start));
}

FolderItemPtr QtDialogs::GetOpenFolderItem(const std::string&) {
  // Every file type the program asks for admits any file.
  if (!CanShowWidgets()) return nullptr;
  const OwnerReactivated owner;
  return ItemFromPath(QFileDialog::getOpenFileName(owner.Owner()));
}

bool QtDialogs::SelectColor(Color& color, const std::string& prompt) {
  if (!CanShowWidgets()) return false;
  QColor chosen;
  {
    const OwnerReactivated owner;
    chosen = QColorDialog::getColor(QColor::fromRgb(color.Rgb()), owner.Owner(), FromUtf8(prompt));
  }
  if (!chosen.isValid()) return false;
  color = RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

bool QtDialogs::RequestCompressionSettings(const Picture* preview, CompressionSettings& settings) {
  if (!CanShowWidgets()) return false;
  const OwnerReactivated owner;
  return ShowCompressionDialog(preview, settings);
}

}  // namespace platform
