// The preview player, timeline, preview picture and the window keys: not built yet.
#include "app/window1.h"

// Reacts to no key: neither "t" nor space reaches Tapbpm or the player.
bool Window1::Event_KeyDown(const std::string&) { return false; }
void Window1::BevelButton6_Action(platform::BevelButton&) {}
void Window1::BevelButton7_Action(platform::BevelButton&) {}
void Window1::BevelButton8_Action(platform::BevelButton&) {}
void Window1::BevelButton9_Action(platform::BevelButton&) {}
void Window1::BevelButton10_Action(platform::BevelButton&) {}
void Window1::BevelButton11_Action(platform::BevelButton&) {}
// Dragging the timeline seeks nothing.
void Window1::timeline1_setTime(timeline&, double) {}
// With this empty handler the timer neither redraws the bar from the player nor stops the player
// near the end.
void Window1::Timer1_Action(Window1Classes::Timer1&) {}
void Window1::filestartf_LostFocus(platform::TextField&) {}
bool Window1::filestartf_KeyDown(platform::TextField&, const std::string&) { return false; }
void Window1::brightnesscontrastzoomupdate() {}

// Only remembers the clip and opens no movie, so moviep stays as it was while Cue and the
// file-start steps still act on ff.
void qtp::load(const folderitemandPtr& clip) { ff = clip; }
