/*
 * Builds the frameless "Done processing" window and keeps at most one through ShowDoneWindow.
 * openDoneWindow is cleared on an accepted close and, being a QPointer, also when the window is
 * deleted. A press on the background or any non-modifier key closes it, and WA_DeleteOnClose then
 * deletes it, so the next call makes a fresh one.
 */
#include "app/done_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include "platform/ui/controls.h"

namespace {

// Null whenever no window lives, since QPointer resets itself once the widget is destroyed.
QPointer<doneprocessing> openDoneWindow;

// The window closes on a mouse-down outside its label only, so the label keeps its clicks.
class ClickKeepingLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  // Accepting stops the press from reaching the window, whose handler would close it.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

// Keys that only change modifier or lock state; these go to QWidget's default handling and leave
// the window open.
bool IsModifierOnly(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return false;
  }
}

}  // namespace

doneprocessing::doneprocessing() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

void doneprocessing::Layout() {
  setObjectName("doneprocessing");
  setWindowTitle("Untitled");
  resize(600, 400);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0x00, 0x40, 0x80));
  setPalette(colours);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

void doneprocessing::CreateControls() {
  auto* label = new ClickKeepingLabel(this);
  label->setObjectName("Label1");
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(platform::TextPixelSize(33));
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  label->setFont(font);
  label->setGeometry(36, 162, 504, 88);
  label->setText("Done processing");
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(false);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, QColor(0x66, 0xCC, 0xFF));
  label->setPalette(colours);
}

QLabel* doneprocessing::Label1() const { return findChild<QLabel*>("Label1"); }

void doneprocessing::mousePressEvent(QMouseEvent* event) {
  event->accept();
  close();
}

void doneprocessing::keyPressEvent(QKeyEvent* event) {
  // A modifier alone is no key press to the user.
  if (IsModifierOnly(event->key())) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  close();
}

void doneprocessing::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Only an accepted close of the registered window clears the pointer.
  if (event->isAccepted() && openDoneWindow == this) openDoneWindow = nullptr;
}

void ShowDoneWindow() {
  if (!openDoneWindow) {
    openDoneWindow = new doneprocessing;
    // made is the connection's context, so the connection drops if the window dies first, and the
    // lambda never deletes twice.
    doneprocessing* made = openDoneWindow;
    // A window still open when the program quits goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] { delete made; });
  }
  openDoneWindow->show();
  openDoneWindow->raise();
  openDoneWindow->activateWindow();
}

doneprocessing* DoneWindowIfOpen() { return openDoneWindow; }
