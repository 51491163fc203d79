// The main window's own events: keys no control took, clicks on the background, dropped files.
#include "app/window1_qt.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "platform/controls_qt.h"
#include "platform/events.h"

void Window1Content::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A click that a control let pass is the control's, not the background's.
  if (owner_ == nullptr || childAt(at) != nullptr) {
    event->ignore();
    return;
  }
  bool handled = false;
  const bool contextual = platform::IsContextualPress(event->button(), event->modifiers());
  platform::RunEventHandler([&] {
    platform::ContextualClickScope scope(contextual);
    handled = owner_->Event_MouseDown(at.x(), at.y());
  });
  event->setAccepted(handled);
}

void Window1Content::dragEnterEvent(QDragEnterEvent* event) {
  if (owner_ != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Window1Content::dropEvent(QDropEvent* event) {
  // A drop while a render runs would change the clip list under the renderer.
  if (owner_ == nullptr || platform::RenderRunning()) return;
  std::vector<platform::FolderItemPtr> files = platform::DroppedFiles(*event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  const int action = int(event->dropAction());
  platform::RunEventHandler([&] {
    platform::DragItem item(std::move(files));
    owner_->Event_DropObject(item, action);
  });
}

Window1Widget::Window1Widget(Window1& owner) : owner_(&owner), content_(new Window1Content(owner)) {
  setCentralWidget(content_);
  setFocusPolicy(Qt::StrongFocus);
}

void Window1Widget::Detach() {
  owner_ = nullptr;
  content_->Detach();
}

void Window1Widget::keyPressEvent(QKeyEvent* event) {
  const std::string key = platform::KeyText(event->key(), event->text());
  if (owner_ == nullptr || key.empty()) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  bool handled = false;
  platform::RunEventHandler([&] { handled = owner_->Event_KeyDown(key); });
  if (!handled) QMainWindow::keyPressEvent(event);
}

void Window1Widget::closeEvent(QCloseEvent* event) {
  event->accept();
  if (owner_ == nullptr) return;
  // Closing the program's main window ends the program, as Quit does.
  const bool mainWindow = Window1::IfOpen() == owner_;
  owner_->Internals().closed = true;
  if (mainWindow) platform::RequestQuit();
}
