// The main window's own events: keys no control took, clicks on the background, dropped files.
#include "app/window1_qt.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "platform/ui/controls_qt.h"
#include "platform/ui/events.h"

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

namespace {

// Sees a control widget's drag events before the widget: a drag of files (URLs) goes to the
// window's drop, and the widget never learns of it. Other drags (plain text) reach the widget.
class FileDropFilter : public QObject {
public:
  explicit FileDropFilter(Window1Content& content) : QObject(&content), content_(content) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Only the offered types are looked at: asking for the data itself would wait on the
        // drag's source at every move.
        auto& drag = static_cast<QDragMoveEvent&>(*event);
        taking_ = drag.mimeData()->hasUrls();
        if (!taking_) return false;
        drag.acceptProposedAction();
        return true;
      }
      case QEvent::DragLeave: {
        const bool took = taking_;
        taking_ = false;
        return took;
      }
      case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(*event);
        taking_ = false;
        if (!drop.mimeData()->hasUrls()) return false;
        content_.DropFiles(drop);
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

private:
  Window1Content& content_;
  bool taking_ = false;
};

}  // namespace

Window1Content::Window1Content(Window1& owner) : owner_(&owner), fileDrops_(new FileDropFilter(*this)) {}

void Window1Content::TakeFileDropsOf(QWidget& widget) { widget.installEventFilter(fileDrops_); }

void Window1Content::dragEnterEvent(QDragEnterEvent* event) {
  if (owner_ != nullptr && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Window1Content::dropEvent(QDropEvent* event) { DropFiles(*event); }

void Window1Content::DropFiles(QDropEvent& event) {
  // A drop while a render runs would change the clip list under the renderer.
  if (owner_ == nullptr || platform::RenderRunning()) return;
  std::vector<platform::FolderItemPtr> files = platform::DroppedFiles(*event.mimeData());
  if (files.empty()) return;
  event.acceptProposedAction();
  const int action = int(event.dropAction());
  platform::RunEventHandler([&] {
    platform::DragItem item(std::move(files));
    owner_->Event_DropObject(item, action);
  });
}

Window1Widget::Window1Widget(Window1& owner) : owner_(&owner), content_(new Window1Content(owner)) {
  setCentralWidget(content_);
  // A click on the background or a button takes the keys from a field to the window; the content
  // holds them, not the window, so that a click on the menu bar leaves them to the field the
  // Edit menu acts on. Keys the content does not take reach keyPressEvent below.
  content_->setFocusPolicy(Qt::StrongFocus);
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
