#pragma once
// The main window's nested control classes: the three control arrays and the timer. They live
// in a namespace of their own because C++ cannot give a nested class the name of the window's
// accessor for the same control (`passf` is both).
#include "app/quiet_controls.h"
#include "platform/ui/controls.h"

class Window1;

namespace Window1Classes {

// The play lengths P1 to P4.
class passf : public platform::TextField {
public:
  explicit passf(int index) { SetIndex(index); }
};

// Their labels "p1" to "p4".
class passflabel : public platform::Label {
public:
  explicit passflabel(int index) { SetIndex(index); }
};

// The current clip's two gettingthere percentages; both share one handler.
class gettingthereforfile : public textFieldand {
public:
  explicit gettingthereforfile(int index) { SetIndex(index); }
};

// The preview timer, placed on its window without an area of its own.
class Timer1 : public platform::Timer {
public:
  void _SetWindow(Window1* w) { ownerWindow = w; }
  Window1* Window() const { return ownerWindow; }
  int _Index() const { return Index(); }
  void _SetIndex(int i) { SetIndex(i); }

private:
  Window1* ownerWindow = nullptr;
};

}  // namespace Window1Classes
