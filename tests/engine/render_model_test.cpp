// Renders through the real window against a model of the render written from its rules alone:
// which clip frames every step shows, and what the composite and overlay pictures hold where a
// smaller picture leaves earlier content, frame for frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/module1.h"
#include "platform/core/numbers.h"
#include "tests/engine/render_fixture.h"

namespace {

constexpr double kRate = 25;  // every clip's and the output's

struct ModelClip {
  std::string name;
  int red;
  int frames;
  int width, height;
};

struct ModelCase {
  std::string name;
  std::vector<ModelClip> clips;  // in play order
  std::array<std::string, 4> playLengths;
  std::string fading;
  int width, height;  // the output's
  bool scaling;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

// A clip frame: the clip's index and the frame's number in it.
struct Shown {
  int clip, n;
};

struct PlannedFrame {
  Shown incoming;
  std::optional<Shown> outgoing;  // a crossfade frame's
  double amount;
};

double Amount(int k, int fadeInFrames, double fadeFactor) {
  if (fadeInFrames == 0) return 1;
  const double amount = std::min(double(k) / fadeInFrames, 1.0) * fadeFactor;
  return std::isnan(amount) ? 0 : std::clamp(amount, 0.0, 1.0);
}

// The step loop and frame loop over clips of whole frames at the output rate: the frames each
// output frame shows, in order.
std::vector<PlannedFrame> PlanFrames(const ModelCase& c) {
  std::vector<double> lengths;
  for (const std::string& text : c.playLengths) {
    const double length = text.empty() ? 0 : std::stod(text);
    if (!(length > 0)) break;
    lengths.push_back(length);
  }
  const auto stepLength = [&](int index) { return lengths[std::size_t(index) % lengths.size()]; };
  const int clips = int(c.clips.size());
  const double fadeFraction = std::stod(c.fading) / 100;
  std::vector<double> starts(c.clips.size(), 0.0);
  std::vector<PlannedFrame> planned;
  double carry = 0;
  int stepIndex = 0, playing = 0, skipped = 0;
  int outgoing = -1, outgoingLast = 0;  // the outgoing clip and the last frame number it showed
  while (skipped <= 2 * (clips - 1)) {
    const ModelClip& clip = c.clips[std::size_t(playing)];
    const double total = stepLength(stepIndex) + carry;
    const double cut = std::floor(total * kRate) / kRate;
    carry = total - cut;
    const double length = std::min(cut, clip.frames / kRate - starts[std::size_t(playing)]);
    if (length < 0.02) {
      ++skipped;
      playing = (playing + 1) % clips;
      continue;
    }
    skipped = 0;
    ++stepIndex;
    const double from = starts[std::size_t(playing)];
    starts[std::size_t(playing)] += length;
    const int stepFrames = platform::DoubleToInt(length * kRate);
    const int fadeOut = platform::DoubleToInt(stepLength(stepIndex) * kRate * fadeFraction);
    // A step leaves room for the next step's crossfade before its clip ends.
    int last = platform::DoubleToInt(from * kRate);
    if (last + fadeOut + stepFrames > clip.frames) last = std::max(clip.frames - fadeOut - stepFrames, 0);
    for (int k = 1; k <= stepFrames; ++k) {
      const double amount = Amount(k, stepFrames, 1 / fadeFraction);
      // A frame whose clip has no next frame is dropped; the other clip has moved on all the same.
      if (last + 1 >= clip.frames) continue;
      ++last;
      if (outgoing < 0 || amount >= 1) {
        planned.push_back({{playing, last}, std::nullopt, amount});
        continue;
      }
      if (outgoingLast + 1 >= c.clips[std::size_t(outgoing)].frames) continue;
      ++outgoingLast;
      planned.push_back({{playing, last}, Shown{outgoing, outgoingLast}, amount});
    }
    outgoing = playing;
    outgoingLast = last;
    playing = (playing + 1) % clips;
  }
  return planned;
}

using Rgb = std::array<double, 3>;

// The composite and overlay pictures at points on both sides of every clip's edges: each picture
// is drawn at 0, 0 in its own size, and neither is cleared between frames.
class PictureModel {
public:
  explicit PictureModel(const ModelCase& c) : c_(c) {
    std::vector<int> xs{1, c.width - 2}, ys{1, c.height - 2};
    for (const ModelClip& clip : c.clips) {
      for (int x : {clip.width - 2, clip.width + 1})
        if (x > 0 && x < c.width) xs.push_back(x);
      for (int y : {clip.height - 2, clip.height + 1})
        if (y > 0 && y < c.height) ys.push_back(y);
    }
    for (int x : xs)
      for (int y : ys) points_.push_back({x, y});
    composite_.assign(points_.size(), Rgb{});
    overlay_.assign(points_.size(), Rgb{});
  }

  const std::vector<std::array<int, 2>>& Points() const { return points_; }

  // The output frame's colour at every point.
  std::vector<Rgb> Frame(const PlannedFrame& frame) {
    if (!frame.outgoing) return std::vector<Rgb>(points_.size(), Colour(frame.incoming));
    Draw(overlay_, *frame.outgoing);
    Draw(composite_, frame.incoming);
    for (std::size_t p = 0; p < points_.size(); ++p)
      for (int ch = 0; ch < 3; ++ch)
        composite_[p][std::size_t(ch)] = overlay_[p][std::size_t(ch)] * (1 - frame.amount) +
                                         composite_[p][std::size_t(ch)] * frame.amount;
    return composite_;
  }

private:
  Rgb Colour(const Shown& shown) const {
    const auto colour = ClipColor(c_.clips[std::size_t(shown.clip)].red, shown.n);
    return {double(colour[0]), double(colour[1]), double(colour[2])};
  }

  void Draw(std::vector<Rgb>& picture, const Shown& shown) const {
    const ModelClip& clip = c_.clips[std::size_t(shown.clip)];
    const int width = c_.scaling ? c_.width : clip.width, height = c_.scaling ? c_.height : clip.height;
    for (std::size_t p = 0; p < points_.size(); ++p)
      if (points_[p][0] < width && points_[p][1] < height) picture[p] = Colour(shown);
  }

  const ModelCase& c_;
  std::vector<std::array<int, 2>> points_;
  std::vector<Rgb> composite_, overlay_;
};

std::string Describe(const PlannedFrame& frame, const ModelCase& c) {
  std::ostringstream text;
  text << c.clips[std::size_t(frame.incoming.clip)].name << frame.incoming.n;
  if (frame.outgoing)
    text << " over " << c.clips[std::size_t(frame.outgoing->clip)].name << frame.outgoing->n << " at "
         << frame.amount;
  return text.str();
}

class RenderModelTest : public RenderTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(RenderModelTest, RendersMatchAnIndependentModelFrameForFrame) {
  const ModelCase& c = GetParam();
  for (const ModelClip& clip : c.clips)
    AddClip(MakeClip(clip.name + ".mov", clip.red, clip.frames, kRate, clip.width, clip.height));
  window->CheckBox2().SetValue(c.scaling);
  SetFields("25", c.playLengths[0], c.fading, std::to_string(c.width), std::to_string(c.height));
  for (int i = 1; i < 4; ++i) window->passf(i).SetText(c.playLengths[std::size_t(i)]);
  Render();
  const auto out = Decode();
  const std::vector<PlannedFrame> planned = PlanFrames(c);
  ASSERT_EQ(out.width, c.width);
  ASSERT_EQ(out.height, c.height);
  ASSERT_EQ(out.frames, int(planned.size()));
  PictureModel model(c);
  int wrongFrames = 0;
  for (int n = 0; n < out.frames; ++n) {
    const std::vector<Rgb> expected = model.Frame(planned[std::size_t(n)]);
    for (std::size_t p = 0; p < expected.size(); ++p) {
      const auto [x, y] = model.Points()[p];
      const std::array<int, 3> wanted{int(std::lround(expected[p][0])), int(std::lround(expected[p][1])),
                                      int(std::lround(expected[p][2]))};
      // Mixes round to 256ths at each frame, and a composite kept mixes again.
      if (auto near = Near(out.Pixel(n, x, y), wanted, 3); !near) {
        ++wrongFrames;
        ADD_FAILURE() << "frame " << n << " (" << Describe(planned[std::size_t(n)], c) << ") at " << x << ", " << y
                      << ": " << near.message();
        break;
      }
    }
  }
  EXPECT_EQ(wrongFrames, 0) << "of " << out.frames;
}

// Clips at the output size, smaller, larger (drawn at their own size, or made ahead as the part
// that lands in the output), and wider or taller only.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderModelTest,
    ::testing::Values(
        // A's step mixes two output-size pictures; S's has no crossfade frame; A's next fades the
        // small S out, around which the overlay still shows A's last faded frame.
        ModelCase{"SmallAfterAMixOfOutputSize",
                  {{"s", 40, 30, 160, 120}, {"a", 200, 30, 320, 240}, {"b", 120, 30, 320, 240}},
                  {"0.08", "0.4", "0.4", ""},
                  "50",
                  320,
                  240,
                  false},
        // Each small clip plays a step too short to crossfade, after a mix of two output-size
        // clips, and fades out into a larger clip: one made ahead, one drawn at its own size.
        ModelCase{"ManySizes",
                  {{"s", 120, 40, 160, 120},
                   {"w", 40, 40, 480, 272},
                   {"a", 200, 40, 320, 180},
                   {"b", 160, 40, 320, 180},
                   {"n", 20, 40, 200, 180},
                   {"l", 240, 40, 480, 120},
                   {"c", 100, 40, 320, 180},
                   {"d", 60, 40, 320, 180}},
                  {"0.08", "0.4", "0.24", "0.32"},
                  "50",
                  320,
                  180,
                  false},
        ModelCase{"ManySizesScaled",
                  {{"a", 200, 30, 320, 180}, {"s", 120, 30, 160, 120}, {"w", 40, 30, 480, 272}, {"b", 160, 30, 320, 180}},
                  {"0.12", "0.4", "0.2", ""},
                  "60",
                  320,
                  180,
                  true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
