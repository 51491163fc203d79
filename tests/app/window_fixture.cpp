/*
 * Helpers for the window tests that go through a window's controls. ClassOf names the class a
 * control was made as by trying dynamic casts in a fixed order. TextsOfFields records the current
 * text of each text field, keyed by name and control-array index.
 */
#include "tests/app/window_fixture.h"

template <class T>
static bool Is(const platform::Control& control) {
  return dynamic_cast<const T*>(&control) != nullptr;
}

// The first cast that succeeds wins, so each subclass is tried before its base. For example, a
// Window1.passf control also casts to platform::TextField; it is reported as "Window1.passf" only
// because that check comes first. A new subclass must go above its base.
std::string ClassOf(const platform::Control& control) {
  if (Is<Window1Classes::gettingthereforfile>(control)) return "Window1.gettingthereforfile";
  if (Is<textFieldand>(control)) return "textFieldand";
  if (Is<Window1Classes::passf>(control)) return "Window1.passf";
  if (Is<platform::TextField>(control)) return "TextField";
  if (Is<Window1Classes::passflabel>(control)) return "Window1.passflabel";
  if (Is<platform::Label>(control)) return "Label";
  if (Is<checkboxand>(control)) return "checkboxand";
  if (Is<platform::CheckBox>(control)) return "CheckBox";
  if (Is<platform::PushButton>(control)) return "PushButton";
  if (Is<platform::BevelButton>(control)) return "BevelButton";
  if (Is<platform::GroupBox>(control)) return "GroupBox";
  if (Is<platform::Rectangle>(control)) return "Rectangle";
  if (Is<platform::PopupMenu>(control)) return "PopupMenu";
  if (Is<sliderand>(control)) return "sliderand";
  if (Is<qtp>(control)) return "qtp";
  if (Is<timeline>(control)) return "timeline";
  if (Is<canvasand>(control)) return "canvasand";
  if (Is<Window1Classes::Timer1>(control)) return "Window1.Timer1";
  // Any control of a type not listed here gets "?", and that fails any table row's class
  // comparison.
  return "?";
}

FieldTexts TextsOfFields(Window1& window) {
  FieldTexts texts;
  for (const auto& control : window.Controls())
    if (auto* field = dynamic_cast<platform::TextField*>(control.get()))
      texts[{field->Name(), field->Index()}] = field->Text();
  return texts;
}
