// Brightness, contrast and zoom on a movie clip: the output frame is the clip's own effect
// applied to the source frame.
#include "tests/engine/render_fixture.h"

namespace {

struct EffectCase {
  std::string name;
  int32_t brightness;
  int32_t contrast;
  double zoom, zoomX, zoomY;
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class RenderEffectsTest : public RenderTest, public ::testing::WithParamInterface<EffectCase> {};

platform::PicturePtr PictureOf(const std::vector<uint8_t>& rgb, int frame, int width, int height) {
  auto picture = platform::NewPicture(width, height, 32);
  const std::size_t base = std::size_t(frame) * width * height * 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = base + (std::size_t(y) * width + x) * 3;
      picture->SetPixel(x, y, (uint32_t(rgb[at]) << 16) | (uint32_t(rgb[at + 1]) << 8) | rgb[at + 2]);
    }
  }
  return picture;
}

TEST_P(RenderEffectsTest, OutputFrameIsTheSourceFrameWithTheClipsEffect) {
  const auto& c = GetParam();
  auto file = MakeGradientClip("g.mov", 30);
  auto clip = AddClip(file);
  clip->brightness = c.brightness;
  clip->contrast = c.contrast;
  clip->zoomv = c.zoom;
  clip->zoomx = c.zoomX;
  clip->zoomy = c.zoomY;
  SetFields("25", "1", "0");
  Render();
  auto out = Decode();
  ASSERT_GE(out.frames, 25);
  int width = 0, height = 0, frames = 0;
  auto source = testsupport::DecodeRgb24(file, width, height, frames);
  ASSERT_EQ(frames, 30);
  for (int n : {0, 11, 24}) {
    SCOPED_TRACE("output frame " + std::to_string(n));
    // A step from time 0 starts with the clip's frame 1.
    auto expected = clip->brightnesscontrastzoom(PictureOf(source, n + 1, width, height));
    int differing = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t rgb = expected->Pixel(x, y);
        std::array<int, 3> want{int(rgb >> 16), int((rgb >> 8) & 0xff), int(rgb & 0xff)};
        if (out.Pixel(n, x, y) != want && ++differing <= 3)
          ADD_FAILURE() << "at " << x << "," << y << ": " << ::testing::PrintToString(out.Pixel(n, x, y))
                        << " expected " << ::testing::PrintToString(want);
      }
    }
    EXPECT_EQ(differing, 0);
  }
  // The effect is really there: the output differs from the plain source frame.
  auto plain = PictureOf(source, 1, width, height);
  bool changed = false;
  for (int y = 0; y < height && !changed; y += 7)
    for (int x = 0; x < width && !changed; x += 5) {
      const uint32_t rgb = plain->Pixel(x, y);
      changed = out.Pixel(0, x, y) != std::array<int, 3>{int(rgb >> 16), int((rgb >> 8) & 0xff), int(rgb & 0xff)};
    }
  EXPECT_TRUE(changed);
}

INSTANTIATE_TEST_SUITE_P(Table, RenderEffectsTest,
                         ::testing::Values(EffectCase{"Brighter", 40, 0, 0, 50, 50},
                                           EffectCase{"LessContrast", 0, -50, 0, 50, 50},
                                           EffectCase{"ZoomTopRight", 0, 0, 200, 100, 0},
                                           EffectCase{"ZoomOffCentre", 0, 0, 150, 25, 75},
                                           EffectCase{"AllThree", -30, 60, 175, 50, 50}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
