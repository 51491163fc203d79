#pragma once
// The position bar above the preview player.
#include <functional>

#include "platform/ui/controls.h"

class qtp;

class timeline : public platform::Canvas {
public:
  double value = 0;  // the filled fraction of the bar, 0 to 1
  // Raised while the bar is dragged, with the mouse position as a fraction of the bar's width.
  std::function<void(double position)> setTime;

  // A press only starts the drag: it does not seek.
  bool Event_MouseDown(int x, int y) override;
  void Event_MouseDrag(int x, int y) override;
  // White background, black bar of `value` times the width.
  void Draw();
  void Timer(const qtp& q);
};
