// Quit, or closing the main window, while a render runs: the render ends as a cancel ends it
// (the output closed and kept as far as written), then the program's event loop ends.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include "app/done_window.h"
#include "app/window1_qt.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "tests/engine/render_fixture.h"

namespace {

// Quits mid-render in each of two parameterized ways. The test loads two 60-frame clips, fills the
// fields, queues the folder and compression answers and hooks the quit into the render through
// DuringRender. It then posts the render button's push and runs the event loop. The output must
// hold a cut-short prefix of the full render, with no finish text, done window, message or
// lingering cancel.
const std::vector<std::pair<char, int>> kHues{{'a', 200}, {'b', 40}};
// The runs the whole render would give; a quit leaves only a prefix of it.
const std::string kFullRender = "a1-25 b1-25 a26-50 b26-50 a51-59 b51-59";

struct QuitWay {
  std::string name;
  std::function<void(Window1&)> quit;
};

class QuitDuringRender : public RenderTest, public ::testing::WithParamInterface<QuitWay> {
protected:
  // Released so the next case builds its main window afresh.
  void TearDown() override {
    Window1::ReleaseInstance();
    RenderTest::TearDown();
  }
};

TEST_P(QuitDuringRender, EndsTheRenderAsACancelThenTheEventLoop) {
  Window1& main = Window1::Instance();
  renderWindow = &main;
  for (const auto& [name, red] : {std::pair{"a.mov", 200}, std::pair{"b.mov", 40}})
    main.fft.push_back(std::make_shared<folderitemand>(platform::FolderItem::FromPath(MakeClip(name, red, 60))));
  main.fpsfield().SetText("25");
  main.passf(0).SetText("1");
  main.haivy().SetText("0");
  main.wwfield().SetText("64");
  main.HField().SetText("48");
  dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(output.Path()));
  dialogs->compressionAnswers.push_back(platform::CompressionSettings{"png", 75});
  DuringRender(20, [&main] { GetParam().quit(main); });
  // Posted with zero delay so the push runs inside the event loop that exec starts, which the quit
  // must then end.
  QTimer::singleShot(0, [&main] { main.PushButton1().Push(); });

  EXPECT_EQ(QApplication::exec(), 0);

  auto out = Decode();
  const std::string runs = Runs(out, kHues);
  EXPECT_GT(out.frames, 1);
  EXPECT_LT(out.frames, 60) << runs;
  // The last run may be cut short, so both strings lose their final two characters: runs "a1-25
  // b1-13" compares "a1-25 b1-" with the full render's same prefix.
  EXPECT_EQ(kFullRender.substr(0, runs.size() - 2), runs.substr(0, runs.size() - 2)) << runs;
  EXPECT_NE(main.processlabel().Text().rfind("Finished", 0), 0u);
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(platform::UserCancelled());  // the next render is not cancelled by this quit
}

INSTANTIATE_TEST_SUITE_P(
    Ways, QuitDuringRender,
    ::testing::Values(QuitWay{"QuitMenuItem",
                              [](Window1& w) {
                                // Found by its object name; a missing item fails this case.
                                auto* quit = w.Internals().Widget().menuBar()->findChild<QAction*>("FileQuit");
                                ASSERT_NE(quit, nullptr);
                                quit->trigger();
                              }},
                      QuitWay{"ClosingTheMainWindow", [](Window1& w) { w.Internals().Widget().close(); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
