// A render ended early: by the cancel keys, or by an exception. Either way the frames written
// stay in a playable file.
#include <QApplication>
#include <QKeyEvent>

#include "app/app.h"
#include "app/done_window.h"
#include "app/window1_qt.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "tests/engine/render_fixture.h"

namespace {

const std::vector<std::pair<char, int>> kHues{{'a', 200}, {'b', 40}};
// The whole render of the two clips below.
const std::string kFullRender = "a1-25 b1-25 a26-50 b26-50 a51-59 b51-59";

void AddTwoClips(RenderTest& t) {
  t.AddClip(t.MakeClip("a.mov", 200, 60));
  t.AddClip(t.MakeClip("b.mov", 40, 60));
  t.SetFields("25", "1", "0");
}

TEST_F(RenderTest, FullRenderOfTheInterruptedClips) {
  AddTwoClips(*this);
  Render();
  EXPECT_EQ(Runs(Decode(), kHues), kFullRender);
}

// Held from the start: the first frame is written, then the render ends, without the finish
// text or the done window.
TEST_F(RenderTest, CancelKeysHeldFromTheStartKeepOneFrame) {
  AddTwoClips(*this);
  platform::SetCancelKeysHeldForTesting(true);
  Render();
  platform::SetCancelKeysHeldForTesting(false);
  EXPECT_EQ(Runs(Decode(), kHues), "a1");
  EXPECT_EQ(window->processlabel().Text(), "Started...");
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
}

// Pressed during the render: the file keeps every frame written up to then, in order.
TEST_F(RenderTest, CancelDuringTheRenderKeepsTheFramesWritten) {
  AddTwoClips(*this);
  DuringRender(40, [] { platform::SetCancelKeysHeldForTesting(true); });
  Render();
  platform::SetCancelKeysHeldForTesting(false);
  auto out = Decode();
  const std::string runs = Runs(out, kHues);
  EXPECT_GT(out.frames, 1);
  EXPECT_LT(out.frames, 118);
  EXPECT_EQ(kFullRender.substr(0, runs.size() - 2), runs.substr(0, runs.size() - 2)) << runs;
  EXPECT_NE(window->processlabel().Text().rfind("Finished", 0), 0u);
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
}

void PostKey(QObject* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
  QCoreApplication::postEvent(target, new QKeyEvent(type, key, modifiers));
}

// Posts the release of the cancel keys once their press has been delivered and then `passes`
// more passes of the event loop have run. An event posted while the loop delivers events waits
// for its next pass, so the release arrives at a known pass: with 0 at the first pass after the
// press, which is the closing's first question once the press has stopped the render.
class ReleaseAfterPress : public QObject {
public:
  ReleaseAfterPress(QObject* target, int passes) : target_(target), passes_(passes) {
    qApp->installEventFilter(this);
  }
  ~ReleaseAfterPress() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != target_) return false;
    const bool press = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Period;
    if ((press && !pressed_) || event->type() == kRelay) {
      pressed_ = true;
      if (passes_-- > 0) QCoreApplication::postEvent(target_, new QEvent(kRelay));
      else PostKey(target_, QEvent::KeyRelease, Qt::Key_Period, Qt::ControlModifier);
    }
    return false;
  }

private:
  static constexpr QEvent::Type kRelay = QEvent::User;
  QObject* target_;
  int passes_;
  bool pressed_ = false;
};

struct ClosingCase {
  std::string name;
  int releasedAfterPasses;  // -1: still held when the render has returned
  std::string finishText;   // the status label's text at the end; "" for no finish text
  bool doneWindow;
};

void PrintTo(const ClosingCase& c, std::ostream* os) { *os << c.name; }

class RenderClosingTest : public RenderTest, public ::testing::WithParamInterface<ClosingCase> {};

// Real key events through the event loop: Ctrl+period pressed during the render stops it after
// the frame being written, 20 frames in. The closing then asks about the keys twice: the finish
// text needs them released at the first question, the done window at the second.
TEST_P(RenderClosingTest, CtrlPeriodStopsTheRenderAndTheClosingAsksTwice) {
  const auto& c = GetParam();
  AddTwoClips(*this);
  QObject* target = &window->Internals().Widget();
  std::unique_ptr<ReleaseAfterPress> release;
  if (c.releasedAfterPasses >= 0) release = std::make_unique<ReleaseAfterPress>(target, c.releasedAfterPasses);
  DuringRender(30, [target] { PostKey(target, QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier); });
  Render();
  auto out = Decode();
  EXPECT_EQ(Runs(out, kHues), "a1-20");
  if (c.finishText.empty()) {
    EXPECT_NE(window->processlabel().Text().rfind("Finished", 0), 0u) << window->processlabel().Text();
  } else {
    EXPECT_EQ(window->processlabel().Text(), c.finishText);
  }
  EXPECT_EQ(DoneWindowIfOpen() != nullptr, c.doneWindow);
  // Released in every case, so that no later render starts with the keys held.
  PostKey(target, QEvent::KeyRelease, Qt::Key_Period, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_FALSE(platform::UserCancelled());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RenderClosingTest,
    ::testing::Values(ClosingCase{"ReleasedBeforeTheClosing", 0, "Finished 0.8 seconds", true},
                      // Held at the first question, released by the second: no finish text,
                      // yet the done window opens.
                      ClosingCase{"ReleasedBetweenTheTwoQuestions", 1, "", true},
                      ClosingCase{"HeldThroughTheClosing", -1, "", false}),
    [](const auto& info) { return info.param.name; });

// The clip list emptied under the renderer makes it throw at its next step: the output is
// closed with the frames written and the error reaches the application's policy.
TEST_F(RenderTest, ExceptionInTheMiddleKeepsAPlayableOutput) {
  AddTwoClips(*this);
  dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(output.Path()));
  dialogs->compressionAnswers.push_back(platform::CompressionSettings{"png", 75});
  DuringRender(10, [this] { window->fft.clear(); });
  auto previous = platform::SetUnhandledExceptionHandler(nullptr);
  App::InstallUnhandledErrorPolicy();
  platform::RunEventHandler([this] { window->PushButton1().Push(); });
  platform::SetUnhandledExceptionHandler(previous);
  ASSERT_NE(Window1::IfOpen(), nullptr);
  EXPECT_EQ(Window1::IfOpen()->processlabel().Text(), "Error occured");
  Window1::ReleaseInstance();
  auto out = Decode();
  EXPECT_GE(out.frames, 1);
  EXPECT_LE(out.frames, 25);
  EXPECT_EQ(Runs(out, kHues), "a1-" + std::to_string(out.frames));
  EXPECT_EQ(DoneWindowIfOpen(), nullptr);
}

}  // namespace
