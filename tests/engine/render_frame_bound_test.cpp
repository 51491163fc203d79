// A render with a clip just under the frame bound and one just over it only by the width as
// FFmpeg's decoders count it (8100 x 8284, counted 8128 wide): the first shows its frames, the
// second leaves the list instead of rendering black frames.
#include <cstdlib>

#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<int, 3> kBigColour{0x30, 0x70, 0xC0};

bool MakeFlatH264(const fs::path& file, const std::string& size) {
  return testsupport::Ffmpeg({"-f", "lavfi", "-i", "color=c=0x3070C0:r=25:s=" + size + ",format=yuv420p",
                              "-frames:v", "2", "-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency",
                              file.string()});
}

TEST_F(RenderTest, AClipPastTheBoundAsDecodersMeasureItLeavesTheListAndOneUnderItShows) {
  const fs::path under = clips / "under.mp4", over = clips / "over.mp4";
  ASSERT_TRUE(MakeFlatH264(under, "8100x8256"));
  ASSERT_TRUE(MakeFlatH264(over, "8100x8284"));
  AddClip(MakeClip("a.mov", 200, 30));
  AddClip(over);
  AddClip(under);
  SetFields("25", "1", "0");
  Render();
  ASSERT_EQ(window->fft.size(), 2u) << "the clip past the bound leaves the list";
  EXPECT_EQ(window->fft[1]->name(), "under.mp4");
  const Decoded out = Decode();
  int big = 0, black = 0;
  for (int n = 0; n < out.frames; ++n) {
    const auto pixel = out.Pixel(n, 32, 24);
    if (Near(pixel, kBigColour, 6)) ++big;
    if (Near(pixel, {0, 0, 0}, 6)) ++black;
  }
  EXPECT_GT(big, 0) << "the clip under the bound shows its colour";
  EXPECT_EQ(black, 0);
  EXPECT_EQ(Runs(out, {{'a', 200}}, 0, 25), "a1-25");
}

}  // namespace
