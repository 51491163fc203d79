#pragma once
// The preview picture canvas.
#include "platform/controls.h"
#include "platform/picture.h"

class canvasand : public platform::Canvas {
public:
  platform::PicturePtr pp;  // the picture shown; none at first
};
