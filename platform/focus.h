#pragma once
// The application's keyboard focus.

namespace platform {

// Takes the keyboard focus from whichever control holds it, so that keys go to the window's own
// key handler. The control loses focus as on any other focus change (its LostFocus runs).
void ClearFocus();

}  // namespace platform
