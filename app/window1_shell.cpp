// The main window's Open handler and the handlers that belong to the shell: Start Processing,
// help, the master gettingthere field, the FPS field's keys and the hidden development controls.
#include "app/help_window.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "platform/ui/focus.h"

void Window1::Event_Open() {
  AcceptFileDrop("files12");
  lastbrightnesscontrast = std::make_shared<brightnesscontrastcont>();
}

// The whole render runs inside this handler.
void Window1::PushButton1_Action(platform::PushButton&) { Thisfunction(0); }

void Window1::BevelButton14_Action(platform::BevelButton&) { ShowHelpWindow(); }

// The master field can be edited only while the pointer is over it. Leaving it, it gives the
// focus back to the window first, so that the next key reaches the window's own handlers
// rather than the next field ("Fading").
void Window1::gettingthere_MouseEnter(platform::TextField&) { gettingthere().SetEnabled(true); }
void Window1::gettingthere_MouseExit(platform::TextField&) {
  platform::GiveFocusToWindow(gettingthere());
  gettingthere().SetEnabled(false);
}

bool Window1::fpsfield_KeyDown(platform::TextField&, const std::string&) {
  surething().SetListIndex(-1);
  return false;
}

void Window1::BevelButton3_Action(platform::BevelButton&) {}
void Window1::BevelButton4_Action(platform::BevelButton&) {}

void Window1::CheckBox1_Action(platform::CheckBox&) { Module1::COMBIN00DOT29 = CheckBox1().Value(); }

void Window1::greedCheckbox1_Action(platform::CheckBox& sender) {
  const bool value = sender.Value();
  Module1::greedsoftensstones = value;
  SetHeight(Height() + (value ? 200 : -50));
  Label5().SetEnabled(value);
  haivy().SetEnabled(value);
  popdownmandatory().SetEnabled(haivy().Enabled());
}
