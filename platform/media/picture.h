#pragma once
// 32-bit pictures and drawing. The pixels live in an implicitly shared QImage (Format_RGB32)
// kept out of this header so that engine code stays free of Qt. A picture from a movie keeps the
// decoded frame and makes its 32-bit pixels only when they are first read or drawn on.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct Color {
  uint8_t red = 0, green = 0, blue = 0;
  uint32_t Rgb() const { return (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue; }
  bool operator==(const Color&) const = default;
};
Color RGB(int red, int green, int blue);         // each clamped to 0..255
Color ColorFromRgb(uint32_t rgb);                // &hRRGGBB
Color HSV(double hue, double saturation, double value);  // each 0..1

class Picture;
using PicturePtr = std::shared_ptr<Picture>;
struct PictureData;  // platform-internal: see picture_qt.h

constexpr int kOwnSize = -10000;  // "the picture's own size" in DrawPicture

class Graphics {
public:
  explicit Graphics(Picture& target) : target_(target) {}
  int Width() const;
  int Height() const;
  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color color) { foreColor_ = color; }
  void FillRect(int x, int y, int width, int height);
  void FillOval(int x, int y, int width, int height);
  // Draw the source rectangle of `source` scaled into the destination rectangle. kOwnSize for
  // a width or height means the source picture's own. A source with a mask shows through it:
  // black covers, white leaves the destination, grey mixes in proportion.
  void DrawPicture(const Picture& source, int x, int y, int width = kOwnSize, int height = kOwnSize,
                   int sourceX = 0, int sourceY = 0, int sourceWidth = kOwnSize,
                   int sourceHeight = kOwnSize);

private:
  Picture& target_;
  Color foreColor_{};
};

class Picture {
public:
  Picture(int width, int height);  // black
  explicit Picture(std::unique_ptr<PictureData> data);
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Width() const;
  int Height() const;
  platform::Graphics* Graphics();  // never none for our pictures
  // The mask; with create=true a black mask (the picture covers fully) is made when missing.
  Picture* Mask(bool create = false);
  const Picture* MaskIfAny() const { return mask_.get(); }
  bool HasMask() const { return mask_ != nullptr; }

  uint32_t Pixel(int x, int y) const;  // 0xRRGGBB; 0 outside
  void SetPixel(int x, int y, uint32_t rgb);
  PicturePtr Copy() const;  // shares pixels until either is written

  // New pictures with brightness changed by amount (-100..100) or contrast by amount (-2..2);
  // 0 gives an unchanged copy; channels clamp at 0 and 255.
  PicturePtr ChangeBrightnessAbsoluteMBS(double amount) const;
  PicturePtr ChangeContrastMBS(double amount) const;

  PictureData& Data() { return *data_; }
  const PictureData& Data() const { return *data_; }

private:
  std::unique_ptr<PictureData> data_;
  std::unique_ptr<platform::Graphics> graphics_;
  std::unique_ptr<Picture> mask_;
};

// None when the size gives no picture (width or height below 1) or the depth is not 32 or 24.
PicturePtr NewPicture(int width, int height, int depth = 32);

// `target` shows `source` scaled to the target's size. A picture from a movie is scaled in its
// own form (YUV), into buffers the target reuses; others are drawn with Graphics.
void ScaleInto(Picture& target, const Picture& source);
// Of those, the bytes outside the layer's frame store: its 32-bit pixels once made.
std::size_t PictureBytesBesideFrames(const Picture& picture);
// Whether the picture shows a movie frame of more than 8 bits a sample, which an 8-bit output takes
// only converted: ScaleInto into a picture of its size converts it once, in its own YUV form.
bool ShowsDeeperFrame(const Picture& picture);
// Bytes the picture's pixels take: its movie frame's planes and its 32-bit pixels once made.
std::size_t PictureBytes(const Picture& picture);

// `target` shows outgoing x (1 - amount) + incoming x amount (amount held to 0..1), mixed on the
// planes of two movie frames of one form, else on the 32-bit pixels. False, and nothing drawn,
// when either picture is not of the target's size.
bool CrossfadeInto(Picture& target, const Picture& outgoing, const Picture& incoming, double amount);

// How many pixels pictures have made from movie frames in this process: a picture's whole size
// when its pixels are read, only the part converted when it is drawn in part. For tests.
uint64_t PixelsConvertedFromFrames();

// Movie frames become 32-bit pictures at once and the two calls above decline, as pictures
// were made before frames were kept: for tests that compare both ways.
void SetRgbPicturesForTesting(bool on);
bool RgbPicturesForTesting();

}  // namespace platform
