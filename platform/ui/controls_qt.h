#pragma once
// The Qt side of the controls, for the platform layer and the widget code of app/ and editor/.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/ui/controls.h"

namespace platform {

struct ControlImpl {
  explicit ControlImpl(QWidget* widget) : widget(widget) {}
  QPointer<QWidget> widget;        // owned by the control until a window adopts it
  std::unique_ptr<QObject> events;  // the filter that turns Qt events into the control's
  QPointer<QWidget> focusProxy;     // the widget that takes the keyboard focus, when another
};

inline QWidget* WidgetOf(RectControl& control) { return control.Impl().widget; }
inline const QWidget* WidgetOf(const RectControl& control) { return control.Impl().widget; }

// Puts the control's widget on `parent` (the window's content area) at its stored bounds.
void PlaceOn(RectControl& control, QWidget* parent);

// True for a right-click or a Ctrl+click (Meta on keyboards where Ctrl is the Command key).
bool IsContextualPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

// The framework's text of a key event: control characters for Return, Enter, Tab, Backspace,
// Escape, Delete and the arrows; "" for a key that types nothing (a modifier alone).
std::string KeyText(int key, const QString& text);

}  // namespace platform

class QMimeData;
namespace platform {
// The local files of a drag, in drag order; empty when it carries none.
std::vector<FolderItemPtr> DroppedFiles(const QMimeData& data);
}  // namespace platform

namespace platform {
// Disconnects the control from its widget: no Qt event or signal reaches the control from now
// on. Used while a window is taken down, so that no handler runs on a half-gone window.
void Silence(RectControl& control);
}  // namespace platform
