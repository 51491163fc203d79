// A clip deleted, renamed or replaced while a render runs: the render reads the files it
// opened, so its output is the same as that of a render left alone. The earlier renderer reads
// its clips' segments again when it closes its output, so the same holds there.
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "platform/core/open_files.h"
#include "tests/engine/render_fixture.h"

namespace {

namespace fs = std::filesystem;

struct Disturbance {
  std::string name;
  std::function<void(RenderTest& t, const fs::path& clip)> apply;
};

enum class Renderer { Current, Earlier };

void PrintTo(const Disturbance& d, std::ostream* os) { *os << d.name; }
void PrintTo(Renderer r, std::ostream* os) { *os << (r == Renderer::Earlier ? "earlier renderer" : "renderer"); }

class DuringRender : public RenderTest {
public:
  void RenderWith(Renderer renderer) { renderer == Renderer::Earlier ? RenderEarlier() : Render(); }

  // Runs `action` at the n-th pass of the background task once the output movie exists: the
  // clips are open by then, and frames are being written.
  void OnceWriting(int passes, std::function<void()> action) {
    duringRender = std::make_unique<QTimer>();
    duringRender->setInterval(0);
    auto count = std::make_shared<int>(0);
    QObject::connect(duringRender.get(), &QTimer::timeout, [this, count, passes, action] {
      if (Shown("compression") == 0 || ++*count != passes) return;
      duringRender->stop();
      action();
    });
    duringRender->start();
  }
};

class RenderMovedClip : public DuringRender,
                        public ::testing::WithParamInterface<std::tuple<Disturbance, Renderer>> {};
class RenderClipFiles : public DuringRender, public ::testing::WithParamInterface<Renderer> {};

TEST_P(RenderMovedClip, OutputAsIfLeftAlone) {
  const auto& [disturbance, renderer] = GetParam();
  const std::vector<std::pair<char, int>> hues{{'a', 200}, {'b', 40}, {'c', 120}};
  AddClip(MakeClip("a.mov", 200, 40));
  const fs::path b = MakeClip("b.mov", 40, 40);
  AddClip(b);
  AddClip(MakeClip("c.mov", 120, 40));
  SetFields("25", "0.4", renderer == Renderer::Earlier ? "0" : "25");
  RenderWith(renderer);
  const Decoded alone = Decode();
  ASSERT_GT(alone.frames, 60);
  const std::string runs = Runs(alone, hues);
  ASSERT_GE(std::count(runs.begin(), runs.end(), 'b'), 2) << runs << ": clip b plays after the change";
  for (const auto& name : OutputNames()) fs::remove(output.Path() / name);
  const auto messages = Messages();

  // Early in the render, before clip b's first turn.
  bool applied = false;
  OnceWriting(2, [this, &b, &disturbance, &applied] {
    disturbance.apply(*this, b);
    applied = true;
  });
  RenderWith(renderer);
  ASSERT_TRUE(applied);
  const Decoded disturbed = Decode();
  EXPECT_EQ(disturbed.frames, alone.frames);
  EXPECT_EQ(Runs(disturbed, hues), runs);
  EXPECT_TRUE(disturbed.rgb == alone.rgb) << "the same pixels in every frame";
  EXPECT_EQ(Messages().size(), 2 * messages.size()) << "nothing more said than the first time";
}

// Once a render ends its clips' files are no longer held (a user may move or unmount them),
// though the render's movies live on until the next render.
TEST_P(RenderClipFiles, LetGoOnceTheRenderEnds) {
  const Renderer renderer = GetParam();
  AddClip(MakeClip("a.mov", 200, 40));
  AddClip(MakeClip("b.mov", 40, 40));
  int heldDuring = -1;
  OnceWriting(1, [&heldDuring] { heldDuring = platform::KeptFileCount(); });
  SetFields("25", "0.4", renderer == Renderer::Earlier ? "0" : "25");
  RenderWith(renderer);
  EXPECT_EQ(heldDuring, 2);
  EXPECT_EQ(Rendering().movs.size(), 2u);
  EXPECT_EQ(platform::KeptFileCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RenderMovedClip,
    ::testing::Combine(
        ::testing::Values(Disturbance{"deleted", [](RenderTest&, const fs::path& clip) { fs::remove(clip); }},
                          Disturbance{"renamed",
                                      [](RenderTest&, const fs::path& clip) {
                                        fs::rename(clip, clip.parent_path() / "moved.mov");
                                      }},
                          Disturbance{"replaced",
                                      [](RenderTest& t, const fs::path& clip) {
                                        fs::rename(t.MakeClip("other.mov", 160, 40), clip);
                                      }}),
        ::testing::Values(Renderer::Current, Renderer::Earlier)),
    [](const auto& info) {
      return std::get<0>(info.param).name + (std::get<1>(info.param) == Renderer::Earlier ? "_earlier" : "");
    });

INSTANTIATE_TEST_SUITE_P(Renderers, RenderClipFiles, ::testing::Values(Renderer::Current, Renderer::Earlier),
                         [](const auto& info) { return info.param == Renderer::Earlier ? "earlier" : "current"; });

}  // namespace
