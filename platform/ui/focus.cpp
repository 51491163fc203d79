/*
 * Takes the keyboard focus away through Qt, either from whichever widget holds it or only from one
 * control's widgets.
 */
#include "platform/ui/focus.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui/controls_qt.h"

namespace platform {

void ClearFocus() {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
}

void GiveFocusToWindow(RectControl& control) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return;
  QWidget* holder = widget->window()->focusWidget();
  // Focus held by any child widget of the control is cleared too.
  if (holder != nullptr && (holder == widget || widget->isAncestorOf(holder))) holder->clearFocus();
}

}  // namespace platform
