// Both step loops over clip lists far longer than a 16-bit counter covers: every clip is
// exhausted from the start, so the loop runs only exhausted turns, reads no frame and ends
// after twice the clip count less one of them, or at once when the cancel keys are held.
#include <QTimer>
#include <ostream>
#include <stdexcept>

#include "engine/earlier_renderer.h"
#include "engine/render_math.h"
#include "engine/render_session.h"
#include "platform/ui/events.h"
#include "tests/engine/render_fixture.h"

namespace {

// The loop's tables made by hand: one play length of a second, every clip of length 0.
template <typename Renderer>
class ExhaustedLoop : public Renderer {
public:
  ExhaustedLoop(Window1& window, std::size_t clips, const std::vector<double>& steps) : Renderer(window) {
    this->steps_ = steps;
    this->outputFrameRate_ = 25;
    this->clipDurations_.assign(clips, 0.0);
    this->clipStarts_.assign(clips, 0.0);
  }
  void Loop() { this->StepLoop(); }
};

struct LoopCase {
  const char* name;
  bool earlier;
  int clips;
  int cancelAtPass;  // 0: the cancel keys are never pressed
  int passes;        // turns the loop runs, one background-task pass each
};
void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class StepLoopTest : public RenderTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(StepLoopTest, EndsWhenEveryClipIsExhaustedOrOnTheCancelKeys) {
  const LoopCase& c = GetParam();
  auto clip = std::make_shared<folderitemand>(platform::FolderItem::FromPath(MakeClip("a.mov", 200, 3)));
  platform::MoviePtr movie = clip->f->OpenAsMovieMBS();
  ASSERT_NE(movie, nullptr);
  window->fft.assign(std::size_t(c.clips), clip);
  window->movs.assign(std::size_t(c.clips), movie);
  const std::vector<double> steps = render::BuildStepList({1.0}, [] { return false; });

  // A zero-interval timer fires once per pass of the background task, that is once per turn.
  int passes = 0;
  QTimer counter;
  counter.setInterval(0);
  QObject::connect(&counter, &QTimer::timeout, [&] {
    if (++passes == c.cancelAtPass) platform::SetCancelKeysHeldForTesting(true);
    // A loop that would never end is stopped by taking its clips away: its next turn throws.
    if (passes > 2 * c.clips + 10) window->fft.clear();
  });
  counter.start();
  try {
    if (c.earlier) ExhaustedLoop<EarlierRenderer>(*window, std::size_t(c.clips), steps).Loop();
    else ExhaustedLoop<RenderSession>(*window, std::size_t(c.clips), steps).Loop();
  } catch (const std::out_of_range&) {
    ADD_FAILURE() << "the loop went on past every clip's exhaustion";
  }
  counter.stop();
  platform::SetCancelKeysHeldForTesting(false);
  EXPECT_EQ(passes, c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, StepLoopTest,
    ::testing::Values(LoopCase{"ThreeClips", false, 3, 0, 5}, LoopCase{"EarlierThreeClips", true, 3, 0, 5},
                      LoopCase{"Clips16385", false, 16385, 0, 32769},
                      LoopCase{"EarlierClips16385", true, 16385, 0, 32769},
                      LoopCase{"Clips70000", false, 70000, 0, 139999},
                      LoopCase{"EarlierClips70000", true, 70000, 0, 139999},
                      // Pressed at the hundredth turn: the next turn, exhausted too, ends the loop.
                      LoopCase{"CancelOnExhaustedTurns", false, 70000, 100, 100},
                      LoopCase{"EarlierCancelOnExhaustedTurns", true, 70000, 100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
