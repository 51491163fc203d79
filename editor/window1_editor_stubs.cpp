// The clip editor's handlers and methods: drops, navigation, per-clip edits, the preview player
// and picture, Stretch Durations, the BPM converter and tap tempo.
#include "app/window1.h"

// ---- The window's own events
void Window1::Event_DropObject(platform::DragItem&, int) {}
bool Window1::Event_MouseDown(int, int) { return false; }
bool Window1::Event_KeyDown(const std::string&) { return false; }

// ---- Drop intake
void Window1::GroupBox1_Open(platform::GroupBox&) {}
void Window1::GroupBox1_DropObject(platform::GroupBox&, platform::DragItem&, int) {}
void Window1::DropMovForFps(platform::FolderItemPtr) {}

// ---- Navigation and list editing
folderitemandPtr Window1::Fftcur() { return nullptr; }
void Window1::fileeditnavi(int32_t) {}
void Window1::fileeditupdateinformationtofewplaces() {}
void Window1::ClearfileList() {}
void Window1::BevelButton1_Action(platform::BevelButton&) {}
void Window1::BevelButton2_Action(platform::BevelButton&) {}
void Window1::fileupb_Action(platform::BevelButton&) {}
void Window1::filedownb_Action(platform::BevelButton&) {}
void Window1::filedownb1_Action(platform::BevelButton&) {}
void Window1::BevelButton15_Action(platform::BevelButton&) {}

// ---- Per-clip edits
void Window1::CheckBox2_Action(platform::CheckBox&) {}
bool Window1::mycolor101didsee_MouseDown(platform::Rectangle&, int, int) { return false; }
void Window1::mycolor101didsee_MouseEnter(platform::Rectangle&) {}
void Window1::incrementwithotherb_Action(checkboxand&) {}
void Window1::gettingthereforfile_TextChange(Window1Classes::gettingthereforfile&) {}
bool Window1::bslider_MouseDown(sliderand&, int, int) { return false; }
void Window1::bslider_ValueChanged(sliderand&) {}
void Window1::bslider_ValueChangedAny(sliderand&) {}
bool Window1::Label25_MouseDown(platform::Label&, int, int) { return false; }
bool Window1::Label26_MouseDown(platform::Label&, int, int) { return false; }
bool Window1::cslider_MouseDown(sliderand&, int, int) { return false; }
void Window1::cslider_ValueChanged(sliderand&) {}
void Window1::cslider_ValueChangedAny(sliderand&) {}
void Window1::zoomf_LostFocus(textFieldand&) {}
void Window1::zoomf_TextChange(textFieldand&) {}
void Window1::zoomxfield_LostFocus(textFieldand&) {}
void Window1::zoomxfield_TextChange(textFieldand&) {}
void Window1::zoomyfield_LostFocus(textFieldand&) {}
void Window1::zoomyfield_TextChange(textFieldand&) {}

// ---- Stretch Durations
void Window1::BevelButton5_Action(platform::BevelButton&) {}

// ---- Preview player, timeline and preview picture
void Window1::BevelButton6_Action(platform::BevelButton&) {}
void Window1::BevelButton7_Action(platform::BevelButton&) {}
void Window1::BevelButton8_Action(platform::BevelButton&) {}
void Window1::BevelButton9_Action(platform::BevelButton&) {}
void Window1::BevelButton10_Action(platform::BevelButton&) {}
void Window1::BevelButton11_Action(platform::BevelButton&) {}
void Window1::timeline1_setTime(timeline&, double) {}
void Window1::Timer1_Action(Window1Classes::Timer1&) {}
void Window1::filestartf_LostFocus(platform::TextField&) {}
bool Window1::filestartf_KeyDown(platform::TextField&, const std::string&) { return false; }
void Window1::brightnesscontrastzoomupdate() {}

// ---- BPM converter and tap tempo
void Window1::bpmfield_TextChange(platform::TextField&) {}
void Window1::BevelButton12_Action(platform::BevelButton&) {}
void Window1::BevelButton13_Action(platform::BevelButton&) {}
void Window1::BevelButton16_Action(platform::BevelButton&) {}
void Window1::BevelButton17_Action(platform::BevelButton&) {}
void Window1::BevelButton18_Action(platform::BevelButton&) {}
void Window1::BevelButton19_Action(platform::BevelButton&) {}
void Window1::Tapbpm() {}
void Window1::todisplaytapbpm() {}
