#pragma once
// Pixel buffers of the 32-bit pictures made from frames. Such a picture is made and dropped at
// every frame of a crossfade: its buffer goes back to a few kept for the next one, instead of
// being mapped afresh and faulted in page by page. Platform-internal; thread-safe.
#include <QImage>

namespace platform {

// A Format_RGB32 image of that size whose buffer is reused; a null image when out of memory.
QImage ReusedRgbImage(int width, int height);

}  // namespace platform
