// Files dropped anywhere on the main window become clips as a drop on its background does, also
// when the drag offers the files as text too and lands on a text field: no field takes the text.
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "tests/app/window_fixture.h"
#include "tests/support/special_files.h"
#include "tests/support/support.h"

namespace {

// Enter, move and drop at the widget's centre, as Qt delivers a drag to the widget under the
// pointer; answers whether the drop was accepted.
bool DragAndDrop(QWidget& widget, const QMimeData& data) {
  const QPoint at = widget.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &enter);
  // A move keeps the answer to the enter unless the widget changes it.
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  move.setAccepted(enter.isAccepted());
  QApplication::sendEvent(&widget, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &drop);
  return drop.isAccepted();
}

class WindowDropsTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    ShowWindow();
    // Not a movie: it still becomes a clip (of no duration), which is all the drop needs.
    std::ofstream(dir / "a.mov") << "no movie";
  }
  // A file manager's drag: the file's URL, offered as text as well.
  void OfferFileWithText(QMimeData& data) const {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString((dir / "a.mov").string()));
    data.setUrls({url});
    data.setText(url.toString());
  }
  testsupport::TempDir dir;
};

TEST_F(WindowDropsTest, AFileDragOfferingTextMakesAClipOnEveryTextFieldAndChangesNoText) {
  // The master field is disabled once the pointer has left it; it takes no text either.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(platform::WidgetOf(window->gettingthere()), &leave);
  ASSERT_FALSE(window->gettingthere().Enabled());

  QMimeData data;
  OfferFileWithText(data);
  // A first drop on the background fills the fields a drop on an empty list fills, and the
  // clip editor's; every later drop shows the same first clip again.
  ASSERT_TRUE(DragAndDrop(window->Internals().Content(), data));
  const FieldTexts before = TextsOfFields(*window);
  std::size_t clips = window->fft.size();
  ASSERT_EQ(clips, 1u);
  for (const auto& control : window->Controls()) {
    auto* field = dynamic_cast<platform::TextField*>(control.get());
    if (field == nullptr) continue;
    SCOPED_TRACE(field->Name() + " " + std::to_string(field->Index()));
    EXPECT_TRUE(DragAndDrop(*platform::WidgetOf(*field), data));
    EXPECT_EQ(window->fft.size(), clips + 1) << "the drop made no clip";
    clips = window->fft.size();
    EXPECT_EQ(TextsOfFields(*window), before);
  }
}

TEST_F(WindowDropsTest, TheBackgroundTakesTheSameDragAsOneClip) {
  QMimeData data;
  OfferFileWithText(data);
  EXPECT_TRUE(DragAndDrop(window->Internals().Content(), data));
  EXPECT_EQ(window->fft.size(), 1u);
}

TEST_F(WindowDropsTest, PlainTextDraggedOntoAFieldIsStillTheFieldsText) {
  QMimeData data;
  data.setText("avi");
  auto& field = window->extensionsf();
  static_cast<QLineEdit*>(platform::WidgetOf(field))->setCursorPosition(0);
  EXPECT_TRUE(DragAndDrop(*platform::WidgetOf(field), data));
  EXPECT_NE(field.Text().find("avi"), std::string::npos) << field.Text();
  EXPECT_TRUE(window->fft.empty());
}

// A pipe would hold a reader until some writer came, and a socket does not open at all: both
// are files that are no movies, and the movies beside them are kept.
TEST_F(WindowDropsTest, AFolderWithAPipeAndASocketNamedLikeMoviesKeepsItsMovies) {
  const auto folder = dir / "clips";
  std::filesystem::create_directory(folder);
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "b.mov", 64, 48, 25, 3, 90));
  ASSERT_TRUE(testsupport::MakeNumberedClip(folder / "c.mov", 64, 48, 25, 3, 150));
  ASSERT_TRUE(testsupport::MakePipe(folder / "a.mov"));
  testsupport::BoundSocket socket(folder / "d.mov");
  ASSERT_TRUE(socket.Bound());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});

  testsupport::PipeWatch watch(folder / "a.mov", std::chrono::seconds(3));
  ASSERT_TRUE(DragAndDrop(window->Internals().Content(), data));
  EXPECT_EQ(watch.Stop(), 0) << "the drop waited for the pipe's writer";

  ASSERT_EQ(window->fft.size(), 4u);
  const std::pair<const char*, bool> expected[] = {{"a.mov", false}, {"b.mov", true}, {"c.mov", true}, {"d.mov", false}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(window->fft[i]->name(), expected[i].first);
    EXPECT_EQ(window->fft[i]->duration > 0, expected[i].second);
  }
}

}  // namespace
