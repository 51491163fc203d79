// Stretch Durations, the BPM converter and tap tempo: not built yet.
#include "app/window1.h"

// Returns false and takes no tap, whatever part of the window is pressed.
bool Window1::Event_MouseDown(int, int) { return false; }
void Window1::BevelButton5_Action(platform::BevelButton&) {}
void Window1::bpmfield_TextChange(platform::TextField&) {}
void Window1::BevelButton12_Action(platform::BevelButton&) {}
void Window1::BevelButton13_Action(platform::BevelButton&) {}
void Window1::BevelButton16_Action(platform::BevelButton&) {}
void Window1::BevelButton17_Action(platform::BevelButton&) {}
void Window1::BevelButton18_Action(platform::BevelButton&) {}
void Window1::BevelButton19_Action(platform::BevelButton&) {}
// Taps do nothing here, so taps and lasttap keep their values and neither BPM field changes.
void Window1::Tapbpm() {}
void Window1::todisplaytapbpm() {}
