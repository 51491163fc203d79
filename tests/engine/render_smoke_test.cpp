#include "tests/engine/render_fixture.h"

namespace {

TEST_F(RenderTest, TwoClipsAlternateInWholeSteps) {
  AddClip(MakeClip("a.mov", 200, 50));
  AddClip(MakeClip("b.mov", 40, 50));
  SetFields("25", "1", "0");
  Render();
  auto out = Decode();
  EXPECT_EQ(window->processlabel().Text(), "Finished 3.9 seconds");
  EXPECT_EQ(out.width, 64);
  ASSERT_GT(out.frames, 0);
  std::string order;
  for (int n = 0; n < out.frames; ++n) order += out.Pixel(n, 5, 5)[0] > 120 ? 'a' : 'b';
  // Each later turn starts after the sample its clip start lands on, so it is one frame short.
  EXPECT_EQ(order, std::string(25, 'a') + std::string(25, 'b') + std::string(24, 'a') + std::string(24, 'b'));
}

}  // namespace
