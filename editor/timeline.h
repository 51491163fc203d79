#pragma once
// The position bar above the preview player.
#include <functional>

#include "platform/controls.h"

class timeline : public platform::Canvas {
public:
  double value = 0;  // the filled fraction of the bar, 0 to 1
  // Raised while the bar is dragged, with the mouse position as a fraction of the bar's width.
  std::function<void(double position)> setTime;
};
