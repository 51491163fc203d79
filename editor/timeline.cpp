/*
 * Draws a position bar and turns drags into seek requests. Timer copies the player's position
 * fraction into value and redraws, and a drag passes the mouse x as a fraction of the width to
 * setTime.
 */
#include "editor/timeline.h"

#include <algorithm>

#include "editor/qtp.h"
#include "platform/core/numbers.h"

bool timeline::Event_MouseDown(int, int) { return true; }

void timeline::Event_MouseDrag(int x, int) {
  const double width = Width();
  // A zero-width bar gives 0, and a position outside the bar is clamped: x = 250 on a 200-wide bar
  // gives 1.
  double f = width > 0 ? double(x) / width : 0;
  f = std::clamp(f, 0.0, 1.0);
  if (setTime) setTime(f);
}

void timeline::Draw() {
  platform::Graphics& g = Graphics();
  g.SetForeColor(platform::ColorFromRgb(0xFFFFFF));
  g.FillRect(0, 0, Width(), Height());
  g.SetForeColor(platform::ColorFromRgb(0x000000));
  g.FillRect(0, 2, platform::DoubleToInt(value * Width()), Height() - 4);
}

void timeline::Timer(const qtp& q) {
  value = q.Positionpercent();
  Draw();
}
