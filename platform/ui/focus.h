#pragma once
// The application's keyboard focus.

namespace platform {

class RectControl;

// Takes the keyboard focus from whichever control holds it, so that keys go to the window's own
// key handler. The control loses focus as on any other focus change (its LostFocus runs).
void ClearFocus();

// When the control holds its window's focus (the window active or not), hands it to the window
// itself. Called before a focused control is disabled, which would otherwise pass the focus,
// and the next key typed, to the next control of the tab order.
void GiveFocusToWindow(RectControl& control);

}  // namespace platform
