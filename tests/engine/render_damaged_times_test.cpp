// A fragmented movie whose last fragment claims to start at the end of time, rendered between
// two good clips: its times stop at the end of the scale rather than wrapping (the sanitizer
// build reports any that wraps), and every frame the good clips give is written as it is with a
// sound movie in its place.
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRedA = 200, kRedB = 120, kRedC = 40;

// A fragment every 5 frames; the decode time the last one says it starts at set to `value`.
fs::path MakeFragmentedClip(const fs::path& file, int red, uint64_t value) {
  const bool made = testsupport::MakeNumberedClip(
      file, 64, 48, 25, 30, red,
      {"-c:v", "libx264", "-g", "5", "-pix_fmt", "yuv444p", "-qp", "0", "-movflags", "frag_keyframe+empty_moov"});
  if (!made || value == 0) return made ? file : fs::path();
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t box = bytes.rfind("tfdt");
  if (box == std::string::npos || box + 16 > bytes.size()) return {};
  const int width = bytes[box + 4] == 1 ? 8 : 4;  // version 1 holds 64 bits
  for (int i = 0; i < width; ++i) bytes[box + 8 + std::size_t(i)] = char(value >> (8 * (width - 1 - i)));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  return file;
}

struct DamagedTime {
  const char* name;
  uint64_t value;
};

class RenderDamagedTimes : public RenderTest, public ::testing::WithParamInterface<DamagedTime> {};

TEST_P(RenderDamagedTimes, TheGoodClipsFramesAreAllWritten) {
  const std::vector<std::pair<char, int>> goodHues{{'a', kRedA}, {'c', kRedC}};
  auto renderWith = [&](uint64_t value) {
    window->fft.clear();
    AddClip(MakeClip("a.mov", kRedA, 40));
    const fs::path damaged = MakeFragmentedClip(clips / "b.mp4", kRedB, value);
    EXPECT_FALSE(damaged.empty());
    AddClip(damaged);
    AddClip(MakeClip("c.mov", kRedC, 40));
    SetFields("25", "0.6", "0");
    Render();
    // The damaged clip's own frames, and the turns it has left where the sound one ran out, are
    // no good clip's: only the good clips' runs are compared.
    std::istringstream runs(Runs(Decode(), goodHues));
    std::string good;
    for (std::string run; runs >> run;)
      if (run != "?") good += run + " ";
    return good;
  };
  const std::string sound = renderWith(0);
  fs::remove(OutputFile());
  const std::string damaged = renderWith(GetParam().value);
  EXPECT_EQ(sound, "a1-15 c1-15 a16-30 c16-30 a31-39 c31-39 ");
  EXPECT_EQ(damaged, sound);
}

INSTANTIATE_TEST_SUITE_P(LastFragment, RenderDamagedTimes,
                         ::testing::Values(DamagedTime{"AllOnes", ~uint64_t(0)},
                                           DamagedTime{"FarPastTheScale", uint64_t(INT64_MAX) >> 1},
                                           DamagedTime{"LargestSigned", uint64_t(INT64_MAX)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
