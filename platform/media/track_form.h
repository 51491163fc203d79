#pragma once
// The frames a track's encoder takes: its size and pixel format.
namespace platform {

struct TrackForm {
  int width = 0, height = 0;
  int pixelFormat = -1;  // an AVPixelFormat
  bool Valid() const { return width > 0 && height > 0 && pixelFormat >= 0; }
  bool operator==(const TrackForm&) const = default;
};

}  // namespace platform
