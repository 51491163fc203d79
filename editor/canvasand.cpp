#include "editor/canvasand.h"

#include "platform/core/numbers.h"

void canvasand::Event_Paint(platform::Graphics& g) {
  // The paint event hands over the canvas's own surface: drawing straight into it asks for no
  // further repaint.
  DrawInto(g);
}

void canvasand::Setbackdrop(platform::PicturePtr p) {
  pp = std::move(p);
  Draw();
}

void canvasand::Draw() { DrawInto(Graphics()); }

void canvasand::DrawInto(platform::Graphics& g) {
  if (!pp || pp->Width() < 1 || pp->Height() < 1) return;
  double s = double(Width()) / pp->Width();
  if (Height() < s * pp->Height()) s = double(Height()) / pp->Height();
  g.DrawPicture(*pp, 0, 0, platform::DoubleToInt(pp->Width() * s), platform::DoubleToInt(pp->Height() * s), 0, 0,
                pp->Width(), pp->Height());
}
