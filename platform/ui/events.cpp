// The background task, the cancel-key tracker, the keyboard and the process-wide event flags.
#include "platform/ui/events.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <atomic>

namespace platform {

namespace {

std::atomic<bool> cancelKeysHeld{false};
std::atomic<bool> cancelKeysHeldForTesting{false};
bool contextualClick = false;
bool renderRunning = false;
bool quitDuringRender = false;  // reset by the next render

bool IsCancelChord(const QKeyEvent& key) {
  return key.key() == Qt::Key_Period && (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// Watches every key event the application delivers. A release of the period or of the
// modifier ends the chord, and so does losing the keyboard, which hides the release.
class KeyTracker : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        if (IsCancelChord(static_cast<QKeyEvent&>(*event))) cancelKeysHeld = true;
        break;
      case QEvent::KeyRelease: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (key.key() == Qt::Key_Period || key.key() == Qt::Key_Control || key.key() == Qt::Key_Meta)
          cancelKeysHeld = false;
        break;
      }
      case QEvent::ApplicationDeactivate:
      case QEvent::WindowDeactivate:
      case QEvent::FocusOut:
        cancelKeysHeld = false;
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

bool OnApplicationThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

void InstallKeyTracker() {
  static QPointer<KeyTracker> tracker;
  if (!OnApplicationThread() || tracker) return;
  // A child of the application: it goes with it, and a later application gets a new one.
  QCoreApplication* app = QCoreApplication::instance();
  tracker = new KeyTracker(app);
  app->installEventFilter(tracker);
}

void RuntimeBackgroundTask() {
  if (!OnApplicationThread()) return;
  InstallKeyTracker();
  QCoreApplication::processEvents();
}

bool UserCancelled() {
  InstallKeyTracker();
  return cancelKeysHeld || cancelKeysHeldForTesting || quitDuringRender;
}

bool UserCancelledNow() {
  RuntimeBackgroundTask();
  return UserCancelled();
}

void RequestQuit() {
  if (renderRunning) quitDuringRender = true;
  QCoreApplication::exit(0);
}

void SetCancelKeysHeldForTesting(bool held) { cancelKeysHeldForTesting = held; }

void Beep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) QApplication::beep();
}

bool ShiftKeyDown() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

bool IsContextualClick() { return contextualClick; }

ContextualClickScope::ContextualClickScope(bool contextual) : previous_(contextualClick) {
  contextualClick = contextual;
}
ContextualClickScope::~ContextualClickScope() { contextualClick = previous_; }

bool RenderRunning() { return renderRunning; }

RenderRunningScope::RenderRunningScope() : previous_(renderRunning) {
  renderRunning = true;
  quitDuringRender = false;
}
RenderRunningScope::~RenderRunningScope() {
  renderRunning = previous_;
  if (!renderRunning) quitDuringRender = false;
}

}  // namespace platform
