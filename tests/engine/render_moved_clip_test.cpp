// A clip deleted, renamed or replaced while a render runs: the render reads the files it
// opened, so its output is the same as that of a render left alone.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Disturbance {
  std::string name;
  std::function<void(RenderTest& t, const fs::path& clip)> apply;
};

void PrintTo(const Disturbance& d, std::ostream* os) { *os << d.name; }

class RenderMovedClip : public RenderTest, public ::testing::WithParamInterface<Disturbance> {};

TEST_P(RenderMovedClip, OutputAsIfLeftAlone) {
  AddClip(MakeClip("a.mov", 200, 40));
  const fs::path b = MakeClip("b.mov", 40, 40);
  AddClip(b);
  AddClip(MakeClip("c.mov", 120, 40));
  SetFields("25", "0.4", "25");
  Render();
  const Decoded alone = Decode();
  ASSERT_GT(alone.frames, 60);
  const std::string runs = Runs(alone, {{'a', 200}, {'b', 40}, {'c', 120}});
  ASSERT_GE(std::count(runs.begin(), runs.end(), 'b'), 2) << runs << ": clip b plays after the change";
  for (const auto& name : OutputNames()) fs::remove(output.Path() / name);

  // Early in the render, before clip b's first turn.
  DuringRender(2, [this, &b] { GetParam().apply(*this, b); });
  Render();
  const Decoded disturbed = Decode();
  EXPECT_EQ(disturbed.frames, alone.frames);
  EXPECT_EQ(Runs(disturbed, {{'a', 200}, {'b', 40}, {'c', 120}}), runs);
  EXPECT_TRUE(disturbed.rgb == alone.rgb) << "the same pixels in every frame";
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderMovedClip,
    ::testing::Values(Disturbance{"deleted", [](RenderTest&, const fs::path& clip) { fs::remove(clip); }},
                      Disturbance{"renamed",
                                  [](RenderTest&, const fs::path& clip) { fs::rename(clip, clip.parent_path() / "moved.mov"); }},
                      Disturbance{"replaced",
                                  [](RenderTest& t, const fs::path& clip) {
                                    fs::rename(t.MakeClip("other.mov", 160, 40), clip);
                                  }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
