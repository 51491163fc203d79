#pragma once
// The preview picture canvas.
#include "platform/ui/controls.h"
#include "platform/media/picture.h"

class canvasand : public platform::Canvas {
public:
  platform::PicturePtr pp;  // the picture shown; none at first

  void Event_Paint(platform::Graphics& g) override;
  void Setbackdrop(platform::PicturePtr p);
  // Draws pp at the top-left corner, fitted to the canvas with its aspect kept.
  void Draw();

private:
  void DrawInto(platform::Graphics& g);
};
