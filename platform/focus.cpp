/*
 * Clears the focused widget's focus; does nothing when no widget holds it.
 */
#include "platform/focus.h"

#include <QApplication>
#include <QWidget>

namespace platform {

void ClearFocus() {
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
}

}  // namespace platform
