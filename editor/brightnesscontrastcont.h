#pragma once
// What the preview picture last showed; an empty filepath means nothing is cached.
#include <cstdint>
#include <string>

class brightnesscontrastcont {
public:
  int32_t brightness = 0;
  int32_t contrast = 0;
  std::string filepath;
  double zoom = 0;
  double zoomx = 0;
  double zoomy = 0;
};
