// The compression settings dialog, driven through its widgets while it runs modally.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <functional>

#include "platform/ui/compression_dialog.h"
#include "platform/media/picture_qt.h"

namespace {

using platform::CompressionSettings;

// Runs `answer` on the dialog once it is shown; returns what ShowCompressionDialog answered.
bool RunDialog(const platform::Picture* preview, CompressionSettings& settings,
               const std::function<void(QDialog&)>& answer) {
  bool answered = false;
  // A zero-delay timer fires inside the event loop that ShowCompressionDialog runs, which is when
  // the dialog is the active modal widget. answered records whether the callback actually found
  // it.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Without a modal dialog nothing is answered, and the EXPECT after the call reports it.
    if (!dialog) return;
    answered = true;
    answer(*dialog);
  });
  // Returns once the callback has pressed a button; settings changes only when the dialog is
  // confirmed, as the Cancel test checks.
  bool confirmed = platform::ShowCompressionDialog(preview, settings);
  EXPECT_TRUE(answered) << "the dialog never became the modal window";
  return confirmed;
}

TEST(CompressionDialog, OffersTheCodecsAndReturnsTheChoice) {
  platform::Picture preview(640, 480);
  CompressionSettings settings;
  bool confirmed = RunDialog(&preview, settings, [](QDialog& dialog) {
    auto* list = dialog.findChild<QListWidget*>();
    auto* slider = dialog.findChild<QSlider*>();
    ASSERT_TRUE(list && slider);
    EXPECT_EQ(list->count(), int(platform::OfferedCodecs().size()));
    // With default settings the list starts on H.264 and the slider on 75.
    EXPECT_EQ(list->currentItem()->text(), "H.264");  // the current setting is preselected
    EXPECT_EQ(slider->value(), 75);
    auto found = list->findItems("PNG", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    list->setCurrentItem(found.front());
    slider->setValue(40);
    // The preview is scaled to fit, keeping its shape.
    bool previewShown = false;
    // A 640 x 480 preview is expected at 320 x 240, half size with the same 4:3 shape; the last
    // label with a pixmap decides.
    for (auto* label : dialog.findChildren<QLabel*>()) {
      QPixmap pixmap = label->pixmap();
      if (!pixmap.isNull()) previewShown = pixmap.width() == 320 && pixmap.height() == 240;
    }
    EXPECT_TRUE(previewShown);
    // OK commits the chosen codec, stored as the id png, and the slider value 40.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(settings.codec, "png");
  EXPECT_EQ(settings.quality, 40);
}

TEST(CompressionDialog, CancelLeavesTheSettings) {
  // Cancel after the slider is moved to 99 must leave mjpeg and 10 as they were given; a null
  // preview is accepted.
  CompressionSettings settings{"mjpeg", 10};
  bool confirmed = RunDialog(nullptr, settings, [](QDialog& dialog) {
    dialog.findChild<QSlider*>()->setValue(99);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(settings.codec, "mjpeg");
  EXPECT_EQ(settings.quality, 10);
}

}  // namespace
