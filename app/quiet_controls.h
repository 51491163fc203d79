#pragma once
// Controls whose value the program can set quietly: a guard between the control's own change
// event and the event the class declares for its users keeps the declared event silent for a
// quiet set, and keeps a handler from re-entering itself through its own control.
#include <functional>
#include <string>

#include "platform/ui/controls.h"

class textFieldand : public platform::TextField {
public:
  bool notextchange = false;
  std::function<void()> textChange;

  void Event_TextChange() override;
  // Sets the text without raising textChange; does nothing while the guard is set.
  void Texta(const std::string& s);
};

class checkboxand : public platform::CheckBox {
public:
  bool noaction = false;
  std::function<void()> Action;  // the declared event; hides the framework's

  void Event_Action() override;
  // Sets the value without raising Action; does nothing while the guard is set.
  void valuea(bool b);
};

class sliderand : public platform::Slider {
public:
  bool nochange = false;
  std::function<void()> valuechanged;
  std::function<void()> ValueChangedAny;

  void Event_ValueChanged() override;
  // Sets the value raising only ValueChangedAny; always applies.
  void valuea(int i);
};
