// Brightness, contrast and zoom on a movie clip, checked against colours worked out by hand: a
// clip of four flat quarters, every output frame its clip frame with the clip's effect.
#include "tests/engine/render_fixture.h"

namespace {

using Rgb = std::array<int, 3>;

// Top-left (100, 50, 200), top-right (10, 20, 30), bottom-left (40, 80, 120), bottom-right
// (180, 90, 30); 64 x 48 at 25 fps, lossless.
std::filesystem::path MakeQuartersClip(const std::filesystem::path& file, int frames) {
  const std::string quarters = "if(lt(X,32),if(lt(Y,24),{tl},{bl}),if(lt(Y,24),{tr},{br}))";
  auto channel = [&](int tl, int tr, int bl, int br) {
    std::string text = quarters;
    for (auto [key, value] : {std::pair{"{tl}", tl}, {"{tr}", tr}, {"{bl}", bl}, {"{br}", br}})
      text.replace(text.find(key), std::string(key).size(), std::to_string(value));
    return text;
  };
  const std::string filter = "color=c=black:s=64x48:r=25,format=rgb24,geq=r='" + channel(100, 10, 40, 180) +
                             "':g='" + channel(50, 20, 80, 90) + "':b='" + channel(200, 30, 120, 30) + "'";
  EXPECT_TRUE(testsupport::Ffmpeg(
      {"-f", "lavfi", "-i", filter, "-frames:v", std::to_string(frames), "-c:v", "png", file.string()}));
  return file;
}

struct Point {
  int x, y;
  Rgb colour;
};

struct EffectCase {
  std::string name;
  int32_t brightness;
  int32_t contrast;
  double zoom, zoomX, zoomY;
  std::vector<Point> expected;
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

class RenderEffectsTest : public RenderTest, public ::testing::WithParamInterface<EffectCase> {};

// Brightness b adds 2.55 b to each channel; contrast c stretches each channel's distance from
// 128 by 1 + c / 50 (by 1 + c / 100 when negative); rounded, clamped, brightness first. The
// zoom shows the source rectangle (W - W / z) x X, (H - H / z) x Y, W / z by H / z, scaled up.
TEST_P(RenderEffectsTest, EveryFrameShowsTheClipsEffect) {
  const auto& c = GetParam();
  auto clip = AddClip(MakeQuartersClip(clips.Path() / "q.mov", 30));
  clip->brightness = c.brightness;
  clip->contrast = c.contrast;
  clip->zoomv = c.zoom;
  clip->zoomx = c.zoomX;
  clip->zoomy = c.zoomY;
  SetFields("25", "1", "0");
  Render();
  auto out = Decode();
  ASSERT_EQ(out.width, 64);
  ASSERT_GE(out.frames, 25);
  for (int n : {0, 11, 24}) {
    for (const Point& p : c.expected) {
      SCOPED_TRACE(testing::Message() << "frame " << n << " at " << p.x << "," << p.y);
      EXPECT_EQ(out.Pixel(n, p.x, p.y), p.colour);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderEffectsTest,
    ::testing::Values(
        EffectCase{"Brighter", 40, 0, 0, 50, 50,
                   {{4, 4, {202, 152, 255}}, {31, 23, {202, 152, 255}}, {60, 4, {112, 122, 132}},
                    {32, 24, {255, 192, 132}}, {60, 44, {255, 192, 132}}}},
        EffectCase{"LessContrast", 0, -50, 0, 50, 50, {{4, 4, {114, 89, 164}}, {60, 44, {154, 109, 79}}}},
        // The top-right quarter fills the frame.
        EffectCase{"ZoomTopRight", 0, 0, 200, 100, 0,
                   {{0, 0, {10, 20, 30}}, {32, 24, {10, 20, 30}}, {63, 47, {10, 20, 30}}}},
        // Source rectangle 5, 12, 42 x 32: the quarters meet near output x 41 and y 18.
        EffectCase{"ZoomOffCentre", 0, 0, 150, 25, 75,
                   {{10, 10, {100, 50, 200}}, {60, 10, {10, 20, 30}}, {10, 40, {40, 80, 120}},
                    {60, 40, {180, 90, 30}}, {38, 15, {100, 50, 200}}, {44, 21, {180, 90, 30}}}},
        // Source rectangle 13, 10, 36 x 27: the quarters meet near output x 34 and y 25.
        EffectCase{"AllThree", 40, 50, 175, 50, 50,
                   {{10, 10, {255, 176, 255}}, {55, 10, {96, 116, 136}}, {10, 40, {156, 236, 255}},
                    {55, 40, {255, 255, 136}}}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
