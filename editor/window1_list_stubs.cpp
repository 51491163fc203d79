// Drop intake, navigation, list editing, the redraw and the per-clip edits: not built yet.
#include "app/window1.h"

void Window1::Event_DropObject(platform::DragItem&, int) {}
void Window1::GroupBox1_Open(platform::GroupBox&) {}
void Window1::GroupBox1_DropObject(platform::GroupBox&, platform::DragItem&, int) {}
// The dropped file is ignored.
void Window1::DropMovForFps(platform::FolderItemPtr) {}
// No current clip is ever returned, so a caller gets null.
folderitemandPtr Window1::Fftcur() { return nullptr; }
void Window1::fileeditnavi(int32_t) {}
// The refresh called after each file-start step and each stretched clip updates no display here.
void Window1::fileeditupdateinformationtofewplaces() {}
// fft and movs keep their entries.
void Window1::ClearfileList() {}
void Window1::BevelButton1_Action(platform::BevelButton&) {}
void Window1::BevelButton2_Action(platform::BevelButton&) {}
void Window1::fileupb_Action(platform::BevelButton&) {}
void Window1::filedownb_Action(platform::BevelButton&) {}
void Window1::filedownb1_Action(platform::BevelButton&) {}
void Window1::BevelButton15_Action(platform::BevelButton&) {}
void Window1::CheckBox2_Action(platform::CheckBox&) {}
// The mouse-down handlers in this file all return false, so none of them claims a press.
bool Window1::mycolor101didsee_MouseDown(platform::Rectangle&, int, int) { return false; }
void Window1::mycolor101didsee_MouseEnter(platform::Rectangle&) {}
void Window1::incrementwithotherb_Action(checkboxand&) {}
// A typed gettingthere value changes no clip.
void Window1::gettingthereforfile_TextChange(Window1Classes::gettingthereforfile&) {}
bool Window1::bslider_MouseDown(sliderand&, int, int) { return false; }
// ValueChanged and ValueChangedAny do nothing for either slider.
void Window1::bslider_ValueChanged(sliderand&) {}
void Window1::bslider_ValueChangedAny(sliderand&) {}
bool Window1::Label25_MouseDown(platform::Label&, int, int) { return false; }
bool Window1::Label26_MouseDown(platform::Label&, int, int) { return false; }
bool Window1::cslider_MouseDown(sliderand&, int, int) { return false; }
void Window1::cslider_ValueChanged(sliderand&) {}
void Window1::cslider_ValueChangedAny(sliderand&) {}
// Losing focus and changing text in the zoom fields both leave every clip as it was.
void Window1::zoomf_LostFocus(textFieldand&) {}
void Window1::zoomf_TextChange(textFieldand&) {}
void Window1::zoomxfield_LostFocus(textFieldand&) {}
void Window1::zoomxfield_TextChange(textFieldand&) {}
void Window1::zoomyfield_LostFocus(textFieldand&) {}
void Window1::zoomyfield_TextChange(textFieldand&) {}
