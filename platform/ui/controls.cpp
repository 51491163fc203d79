// The parts every control shares: the event boundary, geometry and style, and the filter that
// turns Qt's mouse, focus and key events into the control's events.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/controls_qt.h"
#include "platform/ui/events.h"

namespace platform {

namespace {

// A function-local static, so the handler exists on first use whatever the static initialisation
// order; RunEventHandler and SetUnhandledExceptionHandler both reach it through here.
UnhandledExceptionHandler& CurrentUnhandledHandler() {
  static UnhandledExceptionHandler handler;
  return handler;
}

// One per control widget. It sees every event before the widget does.
class ControlEvents : public QObject {
public:
  // Holds a reference, so the control must outlive the filter; RectControl keeps this by owning
  // the filter through impl_.
  explicit ControlEvents(RectControl& control) : control_(control) {}

protected:
  // Returning true keeps the event from the widget. Presses, moves, releases and key presses are
  // decided by the handlers below, while enter, leave and focus are reported and then passed on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return Press(static_cast<QMouseEvent&>(*event));
      case QEvent::MouseMove:
        return Move(static_cast<QMouseEvent&>(*event));
      case QEvent::MouseButtonRelease:
        return Release(static_cast<QMouseEvent&>(*event));
      case QEvent::Enter:
        RunEventHandler([this] { control_.Event_MouseEnter(); });
        break;
      case QEvent::Leave:
        RunEventHandler([this] { control_.Event_MouseExit(); });
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        Focus(static_cast<QFocusEvent&>(*event));
        break;
      case QEvent::KeyPress:
        return Key(static_cast<QKeyEvent&>(*event));
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  // A disabled or widgetless control lets Qt handle the press. A contextual press on a Button or
  // CheckBox runs ContextualAction instead of MouseDown, and both the press and its release are
  // eaten.
  bool Press(QMouseEvent& event) {
    QWidget* widget = WidgetOf(control_);
    if (widget == nullptr || !widget->isEnabled()) return false;
    const bool contextual = IsContextualPress(event.button(), event.modifiers());
    if (contextual && IsActionControl()) {
      swallowRelease_ = true;
      RunEventHandler([this] {
        ContextualClickScope scope(true);
        control_.ContextualAction();
      });
      return true;
    }
    const QPoint at = event.position().toPoint();
    bool handled = false;
    RunEventHandler([&] {
      ContextualClickScope scope(contextual);
      handled = control_.Event_MouseDown(at.x(), at.y());
    });
    // Drag tracking applies only to a Canvas whose MouseDown returned true; later moves and the
    // release then go to MouseDrag and MouseUp.
    dragging_ = handled && dynamic_cast<Canvas*>(&control_) != nullptr;
    // A Ctrl+click is the contextual click and nothing more: the widget does not see it.
    swallowRelease_ = handled || contextual;
    // A handled press is eaten. An unhandled contextual press is eaten only for the left button,
    // so a Ctrl+click never acts as a plain click; an unhandled right press still reaches the
    // widget.
    return handled || (contextual && event.button() == Qt::LeftButton);
  }

  bool Move(QMouseEvent& event) {
    // Without a drag, moves go on to the widget.
    if (!dragging_) return false;
    const QPoint at = event.position().toPoint();
    RunEventHandler([&] { static_cast<Canvas&>(control_).Event_MouseDrag(at.x(), at.y()); });
    return true;
  }

  bool Release(QMouseEvent& event) {
    // The release that ends a drag goes to MouseUp and is eaten. Any other release is eaten
    // exactly when its press was, and the flag is cleared either way so the next release starts
    // fresh.
    if (dragging_) {
      dragging_ = false;
      swallowRelease_ = false;
      const QPoint at = event.position().toPoint();
      RunEventHandler([&] { static_cast<Canvas&>(control_).Event_MouseUp(at.x(), at.y()); });
      return true;
    }
    const bool swallow = swallowRelease_;
    swallowRelease_ = false;
    return swallow;
  }

  void Focus(QFocusEvent& event) {
    auto* field = dynamic_cast<TextField*>(&control_);
    // Switching windows is not the framework's focus change.
    if (field == nullptr || event.reason() == Qt::ActiveWindowFocusReason ||
        event.reason() == Qt::PopupFocusReason)
      return;
    // Only TextFields get focus events, and only for focus moving inside the application.
    if (event.type() == QEvent::FocusIn)
      RunEventHandler([field] { field->Event_GotFocus(); });
    else
      RunEventHandler([field] { field->Event_LostFocus(); });
  }

  bool Key(QKeyEvent& event) {
    auto* field = dynamic_cast<TextField*>(&control_);
    if (field == nullptr) return false;
    // Special keys map to one-character strings through KeyText. A key with no text, such as a
    // bare modifier, yields an empty string and goes to the widget untouched.
    const std::string key = KeyText(event.key(), event.text());
    if (key.empty()) return false;
    bool handled = false;
    RunEventHandler([&] { handled = field->Event_KeyDown(key); });
    // True when Event_KeyDown consumed the key, so the widget never inserts it.
    return handled;
  }

  bool IsActionControl() const {
    return dynamic_cast<const Button*>(&control_) != nullptr ||
           dynamic_cast<const CheckBox*>(&control_) != nullptr;
  }

  RectControl& control_;
  bool dragging_ = false;
  bool swallowRelease_ = false;
};

}  // namespace

// Every control event runs through here, so an exception never escapes into Qt's event loop. A
// flag the handler sets keeps its earlier value after a throw; in Press, for example, `handled`
// stays false and the widget gets the press.
void RunEventHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    // The handler has ended at the throw; the policy decides what the user sees.
    const UnhandledExceptionHandler policy = CurrentUnhandledHandler();
    if (!policy) return;
    try {
      policy();
    } catch (...) {
      // A policy that fails itself has nothing left to report to.
    }
  }
}

UnhandledExceptionHandler SetUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
  // Returns the old policy so a caller can put it back later.
  UnhandledExceptionHandler previous = std::move(CurrentUnhandledHandler());
  CurrentUnhandledHandler() = std::move(handler);
  return previous;
}

DragItem::DragItem(std::vector<FolderItemPtr> items) : items_(std::move(items)) {}

// Past the end, including with an empty list, there is no item, so the result is nullptr.
FolderItemPtr DragItem::FolderItem() const {
  return position_ < items_.size() ? items_[position_] : nullptr;
}

bool DragItem::NextItem() {
  // At the last item the position moves past the end, so FolderItem then gives nullptr and further
  // calls stay false. With 2 items, position 0 goes to 1 and returns true, then goes to 2 and
  // returns false.
  if (position_ + 1 >= items_.size()) {
    position_ = items_.size();
    return false;
  }
  ++position_;
  return true;
}

Control::~Control() = default;

namespace {
// Starts from the application font for this widget, so the family stays the system's, and sets a
// pixel size so the text does not grow with dpi.
void ApplyFont(QWidget& widget, double size, bool bold) {
  QFont font = QApplication::font(&widget);
  font.setPixelSize(TextPixelSize(size));
  font.setBold(bold);
  widget.setFont(font);
}
}  // namespace

// The filter goes on the widget at construction, so each event in the control's life passes
// through ControlEvents.
RectControl::RectControl(std::unique_ptr<ControlImpl> impl) : impl_(std::move(impl)) {
  impl_->events = std::make_unique<ControlEvents>(*this);
  impl_->widget->installEventFilter(impl_->events.get());
  // Qt's own default is in points and grows with the screen's dpi.
  ApplyFont(*impl_->widget, textSize_, bold_);
}

RectControl::~RectControl() {
  // The widget goes with the control unless its window has already taken it down; it reports
  // nothing to this half-destroyed control on its way out.
  if (impl_->widget) impl_->widget->removeEventFilter(impl_->events.get());
  // If the window already deleted the widget, the guarded pointer yields null and the delete does
  // nothing.
  delete impl_->widget.data();
}

int RectControl::Left() const { return impl_->widget->x(); }
int RectControl::Top() const { return impl_->widget->y(); }
int RectControl::Width() const { return impl_->widget->width(); }
int RectControl::Height() const { return impl_->widget->height(); }
// Each single-edge setter keeps the other three values from the live widget and goes through
// SetBounds.
void RectControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void RectControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void RectControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void RectControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void RectControl::SetBounds(int left, int top, int width, int height) {
  // Stored sizes are kept even where the style would want the widget larger.
  impl_->widget->setMinimumSize(0, 0);
  // Negative sizes clamp to 0; e.g. SetWidth(-5) gives a zero-width widget. The displayed text is
  // then redone for the new size.
  impl_->widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
  UpdateDisplayedText();
}

void RectControl::SetVisible(bool visible) {
  // The wish is stored even while the widget has no parent; PlaceOn applies it once the control is
  // placed.
  visible_ = visible;
  // A widget without a window would show as a window of its own.
  if (impl_->widget->parentWidget() != nullptr) impl_->widget->setVisible(visible);
}
bool RectControl::Enabled() const { return impl_->widget->isEnabled(); }
void RectControl::SetEnabled(bool enabled) { impl_->widget->setEnabled(enabled); }

// Repaints at once; the argument is ignored.
void RectControl::Refresh(bool) { impl_->widget->repaint(); }

void RectControl::SetFocus() {
  // A control with a focus proxy gives the focus to the proxy, though HasFocus still asks the
  // outer widget.
  QWidget* target = impl_->focusProxy ? impl_->focusProxy.data() : impl_->widget.data();
  target->setFocus(Qt::OtherFocusReason);
}

bool RectControl::HasFocus() const { return impl_->widget->hasFocus(); }

int TextPixelSize(double size) {
  // Zero, negative or NaN sizes mean the system size, and the !(size > 0) form is what catches
  // NaN. Other sizes are clamped to 1..10000 and rounded; e.g. 12.4 gives 12 and 0.3 gives 1.
  if (!(size > 0)) return kSystemTextSize;
  return static_cast<int>(std::lround(std::clamp(size, 1.0, 10000.0)));
}

void RectControl::SetTextSize(double size) {
  textSize_ = size;
  ApplyFont(*impl_->widget, textSize_, bold_);
  UpdateDisplayedText();
}

void RectControl::SetBold(bool bold) {
  bold_ = bold;
  ApplyFont(*impl_->widget, textSize_, bold_);
  UpdateDisplayedText();
}

void RectControl::SetTextColor(Color color) {
  textColor_ = color;
  QPalette palette = impl_->widget->palette();
  const QColor qcolor(color.red, color.green, color.blue);
  // The active and inactive groups both get the colour so it holds when the window loses focus;
  // the disabled group is left to the style.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Active, role, qcolor), palette.setColor(QPalette::Inactive, role, qcolor);
  impl_->widget->setPalette(palette);
}

void RectControl::RaiseOpen() { Event_Open(); }

// An unset handler counts as not handled, so the widget gets the press.
bool RectControl::Event_MouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
void RectControl::Event_MouseEnter() {
  if (MouseEnter) MouseEnter();
}
void RectControl::Event_MouseExit() {
  if (MouseExit) MouseExit();
}
void RectControl::Event_Open() {
  if (Open) Open();
}

// Bounds are saved and reapplied around the reparent. Visibility is applied now because SetVisible
// held it back while there was no parent.
void PlaceOn(RectControl& control, QWidget* parent) {
  QWidget* widget = WidgetOf(control);
  const QRect bounds = widget->geometry();
  widget->setParent(parent);
  widget->setGeometry(bounds);
  widget->setVisible(control.Visible());
}

// A right press counts, and so does a left press with either Ctrl or Meta held.
bool IsContextualPress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  return button == Qt::RightButton ||
         (button == Qt::LeftButton && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)));
}

// Keys without an entry pass their typed text through as UTF-8.
std::string KeyText(int key, const QString& text) {
  switch (key) {
    case Qt::Key_Return: return "\r";
    case Qt::Key_Enter: return "\x03";
    case Qt::Key_Tab: return "\t";
    case Qt::Key_Backspace: return "\b";
    case Qt::Key_Escape: return "\x1b";
    case Qt::Key_Delete: return "\x7f";
    case Qt::Key_Left: return "\x1c";
    case Qt::Key_Right: return "\x1d";
    case Qt::Key_Up: return "\x1e";
    case Qt::Key_Down: return "\x1f";
    default: return text.toStdString();
  }
}

}  // namespace platform

namespace platform {

// Removes the filter and every signal connection from the widget, so it reports nothing more to
// the control.
void Silence(RectControl& control) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return;
  widget->removeEventFilter(control.Impl().events.get());
  QObject::disconnect(widget, nullptr, nullptr, nullptr);
}

}  // namespace platform
