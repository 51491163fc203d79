// A render ended early: by the cancel keys, or by an exception. Either way the frames written
// stay in a playable file.
#include <QApplication>
#include <QKeyEvent>

#include "app/app.h"
#include "app/done_window.h"
#include "app/window1_qt.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"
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

// Posts the release of the cancel keys as soon as their press has been delivered: the release
// then waits in the event queue while the render stops and closes.
class ReleaseAfterPress : public QObject {
public:
  explicit ReleaseAfterPress(QObject* target) : target_(target) { qApp->installEventFilter(this); }
  ~ReleaseAfterPress() override { qApp->removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == target_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Period && !posted_) {
      posted_ = true;
      PostKey(target_, QEvent::KeyRelease, Qt::Key_Period, Qt::ControlModifier);
    }
    return false;
  }

private:
  QObject* target_;
  bool posted_ = false;
};

// Real key events through the event loop: Ctrl+period pressed during the render stops it. When
// the keys are released before the closing asks, the finish text and the done window appear;
// while they are still held, neither does.
TEST_F(RenderTest, CtrlPeriodPressedDuringTheRenderStopsItAndItsReleaseIsSeenAtTheClosing) {
  for (const bool releasedBeforeTheClosing : {true, false}) {
    SCOPED_TRACE(releasedBeforeTheClosing ? "released" : "held");
    TearDown();
    SetUp();
    AddTwoClips(*this);
    QObject* target = &window->Internals().Widget();
    std::unique_ptr<ReleaseAfterPress> release;
    if (releasedBeforeTheClosing) release = std::make_unique<ReleaseAfterPress>(target);
    DuringRender(30, [target] { PostKey(target, QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier); });
    Render();
    auto out = Decode();
    EXPECT_GT(out.frames, 1);
    EXPECT_LT(out.frames, 60);
    const std::string finish = window->processlabel().Text();
    if (releasedBeforeTheClosing) {
      EXPECT_EQ(finish, "Finished " + platform::Format(out.frames / 25.0, "#.#") + " seconds");
      EXPECT_NE(DoneWindowIfOpen(), nullptr);
    } else {
      EXPECT_NE(finish.rfind("Finished", 0), 0u) << finish;
      EXPECT_EQ(DoneWindowIfOpen(), nullptr);
      PostKey(target, QEvent::KeyRelease, Qt::Key_Period, Qt::ControlModifier);
      QCoreApplication::processEvents();
    }
    EXPECT_FALSE(platform::UserCancelled());
  }
}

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
