// A clip whose decodes block inside the decoder for ever, rendered between two good clips: the
// render finishes, and writes every frame the good clips give as it does with a sound clip there.
#include <chrono>
#include <sstream>

#include "platform/media/movie.h"
#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRedA = 200, kRedB = 120, kRedC = 40;

class RenderStall : public RenderTest {
protected:
  void TearDown() override {
    platform::HangDecodesForTesting({});
    EXPECT_TRUE(testsupport::WaitFor([] { return platform::StuckDecodeThreads() == 0; }, 30s, 10ms));
    platform::SetDecodeStallLimitForTesting(0ms);
    RenderTest::TearDown();
  }

  // The good clips' runs in the output, and its frame count.
  std::pair<std::string, int> RenderWith(bool hang) {
    window->fft.clear();
    AddClip(MakeClip("a.mov", kRedA, 40));
    const fs::path middle = MakeClip(hang ? "b-hung.mov" : "b.mov", kRedB, 40);
    platform::HangDecodesForTesting(hang ? middle : fs::path());
    AddClip(middle);
    AddClip(MakeClip("c.mov", kRedC, 40));
    SetFields("25", "0.6", "0");
    Render();
    const Decoded out = Decode();
    std::istringstream runs(Runs(out, {{'a', kRedA}, {'c', kRedC}}));
    std::string good;
    for (std::string run; runs >> run;)
      if (run != "?") good += run + " ";
    fs::remove(OutputFile());
    return {good, out.frames};
  }
};

TEST_F(RenderStall, AClipWhoseDecodesHangIsPassedOverAndTheRenderFinishes) {
  platform::SetDecodeStallLimitForTesting(1000ms);
  const auto sound = RenderWith(false);
  const auto hung = RenderWith(true);
  EXPECT_EQ(sound.first, "a1-15 c1-15 a16-30 c16-30 a31-39 c31-39 ");
  EXPECT_EQ(hung.first, sound.first);
  EXPECT_EQ(hung.second, sound.second);
  EXPECT_GE(platform::StuckDecodeThreads(), 1) << "the clip's decodes did hang";
  EXPECT_EQ(window->processlabel().Text().rfind("Finished", 0), 0u) << window->processlabel().Text();
}

}  // namespace
