/*
 * Tests the swappable dialog layer. SetDialogs installs a new Dialogs implementation and hands
 * back the one it replaced. ScriptedDialogs answers each call from a per-kind queue that the test
 * fills, and falls back to fixed defaults once that queue is empty. Every call is also appended to
 * shown in call order, so a test can check which dialogs appeared and with what text and initial
 * folder.
 */
#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"

namespace platform {
namespace {

TEST(Dialogs, SetDialogsSwapsAndReturnsThePrevious) {
  auto scripted = std::make_unique<ScriptedDialogs>();
  // The raw pointer is taken before the move so the test can still reach the scripted object once
  // SetDialogs owns it.
  ScriptedDialogs* raw = scripted.get();
  std::unique_ptr<Dialogs> previous = SetDialogs(std::move(scripted));
  EXPECT_EQ(&CurrentDialogs(), raw);
  raw->msgBoxAnswers.push_back(kAnswerNo);
  // The free MsgBox goes through the current implementation, so the queued No comes back instead
  // of the Yes a yes/no box gives by default.
  EXPECT_EQ(MsgBox("Delete?", kMsgBoxYesNo, "t"), kAnswerNo);
  // Restoring the previous implementation returns the scripted one, which is then destroyed at the
  // end of the test.
  std::unique_ptr<Dialogs> back = SetDialogs(std::move(previous));
  EXPECT_EQ(back.get(), raw);
  EXPECT_NE(&CurrentDialogs(), raw);
}

// With nothing queued, an OK box answers OK and a yes/no box answers Yes. Both folder pickers
// return null. The colour and compression pickers report cancel and leave their in/out argument
// untouched.
TEST(ScriptedDialogs, EmptyQueuesGiveTheDefaults) {
  ScriptedDialogs dialogs;
  EXPECT_EQ(dialogs.MsgBox("Done", kMsgBoxOk, ""), kAnswerOk);
  EXPECT_EQ(dialogs.MsgBox("Sure?", kMsgBoxYesNo, ""), kAnswerYes);
  EXPECT_EQ(dialogs.SelectFolder("Where", nullptr), nullptr);
  EXPECT_EQ(dialogs.GetOpenFolderItem("files12"), nullptr);
  Color color = RGB(1, 2, 3);
  EXPECT_FALSE(dialogs.SelectColor(color, "Pick"));
  EXPECT_EQ(color, RGB(1, 2, 3));
  CompressionSettings settings;
  settings.codec = "png";
  EXPECT_FALSE(dialogs.RequestCompressionSettings(nullptr, settings));
  EXPECT_EQ(settings.codec, "png");
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasShown) {
  ScriptedDialogs dialogs;
  FolderItemPtr chosen = FolderItem::FromPath("/tmp/chosen");
  // Each queue is consumed front first, one entry per call; the null folder answer is returned as
  // a real answer, not as an empty queue.
  dialogs.folderAnswers = {nullptr, chosen};
  dialogs.msgBoxAnswers = {kAnswerNo};
  dialogs.colorAnswers = {RGB(10, 20, 30)};
  dialogs.compressionAnswers = {CompressionSettings{"prores", 90}};
  dialogs.openAnswers = {chosen};

  EXPECT_EQ(dialogs.SelectFolder("Output folder", FolderItem::FromPath("/tmp")), nullptr);
  EXPECT_EQ(dialogs.SelectFolder("Output folder", nullptr), chosen);
  EXPECT_EQ(dialogs.MsgBox("Really?", kMsgBoxYesNo, ""), kAnswerNo);
  // The message queue held one answer, so this second box falls back to the default Yes.
  EXPECT_EQ(dialogs.MsgBox("Next", kMsgBoxYesNo, ""), kAnswerYes);
  Color color;
  EXPECT_TRUE(dialogs.SelectColor(color, "Solid colour"));
  EXPECT_EQ(color, RGB(10, 20, 30));
  CompressionSettings settings;
  EXPECT_TRUE(dialogs.RequestCompressionSettings(nullptr, settings));
  EXPECT_EQ(settings.codec, "prores");
  EXPECT_EQ(settings.quality, 90);
  EXPECT_EQ(dialogs.GetOpenFolderItem("files12"), chosen);

  // Seven records in call order: two folder pickers, two message boxes, then colour, compression
  // and open. A null initial folder is recorded as an empty string.
  ASSERT_EQ(dialogs.shown.size(), 7u);
  EXPECT_EQ(dialogs.shown[0].kind, "folder");
  EXPECT_EQ(dialogs.shown[0].text, "Output folder");
  EXPECT_EQ(dialogs.shown[0].initial, "/tmp");
  EXPECT_EQ(dialogs.shown[1].initial, "");
  EXPECT_EQ(dialogs.shown[4].kind, "color");
  EXPECT_EQ(dialogs.shown[5].kind, "compression");
  EXPECT_EQ(dialogs.shown[6].kind, "open");
  // Messages() lists only the message-box texts, in the order shown.
  EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Really?", "Next"}));
}

}  // namespace
}  // namespace platform
