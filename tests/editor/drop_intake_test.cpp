// Drops: the extension filter, the walk through folders, the name order, the first-drop fill,
// the hidden group box, and drops refused while a render runs.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "app/window1_qt.h"
#include "editor/drop_walk.h"
#include "platform/ui/controls_qt.h"
#include "platform/ui/events.h"
#include "tests/editor/list_fixture.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// A drop with text/uri-list data, delivered to a widget as the window system would.
void DeliverUriDrop(QWidget& target, const std::vector<fs::path>& files) {
  // sendEvent delivers synchronously, so this stack QMimeData outlives both events that point at
  // it.
  QMimeData data;
  QList<QUrl> urls;
  for (const fs::path& file : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
  data.setUrls(urls);
  // The enter event comes before the drop, the order a real drag delivers them in.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
}

}  // namespace

// The same seven files are dropped under each extension list, and every case starts from an empty
// list.
TEST_F(ListTest, TheExtensionListFiltersEachDropExactlyAsWritten) {
  for (const char* name : {"a.MOV", "b.mp4", "c.avi", ".hidden.mov", "noext", "dot.", "d.mov"}) Touch(std::string("in/") + name);
  struct Case {
    const char* extensions;
    Names clips;
  };
  // Byte order: '.' sorts before letters, so ".hidden.mov" comes first and "d.mov" precedes
  // "dot.".
  const Names every{".hidden.mov", "a.MOV", "b.mp4", "c.avi", "d.mov", "dot.", "noext"};
  // Matching ignores case, so a.MOV passes "mov". An empty list, or one that starts with an empty
  // entry, turns the filter off. Entries are not trimmed, so " mp4" refuses b.mp4. A trailing
  // empty entry admits files with no extension ("noext", "dot."), and ".hidden.mov" passes only
  // with the filter off.
  for (const Case& c : {Case{"mov,mp4", {"a.MOV", "b.mp4", "d.mov"}}, Case{"", every}, Case{",mov", every},
                        Case{"mov, mp4", {"a.MOV", "d.mov"}}, Case{"mov,", {"a.MOV", "d.mov", "dot.", "noext"}},
                        Case{"MP4", {"b.mp4"}}, Case{"avi,MOV", {"a.MOV", "c.avi", "d.mov"}}}) {
    SCOPED_TRACE(std::string("extensions \"") + c.extensions + "\"");
    window->fft.clear();
    window->extensionsf().SetText(c.extensions);
    Drop({dir / "in"});
    EXPECT_EQ(ClipNames(), c.clips);
  }
}

TEST(DropExtensionList, SplitsWithoutTrimming) {
  struct Case {
    const char* text;
    bool on;
    const char* admitted;
    const char* refused;
  };
  for (const Case& c : {Case{"mov,mp4", true, "MOV", "avi"}, Case{"", false, "", ""}, Case{",mov", false, "", ""},
                        Case{"mov, mp4", true, " mp4", "mp4"}, Case{"mov,", true, "", "mp4"},
                        Case{" mov", true, " MOV", "mov"}}) {
    SCOPED_TRACE(c.text);
    // Admits takes an extension without its dot. " mov" admits " MOV" but not "mov", because the
    // leading space is kept while case is ignored.
    const DropExtensionList list(c.text);
    EXPECT_EQ(list.FilterOn(), c.on);
    // With the filter off, Admits is not checked.
    if (!c.on) continue;
    EXPECT_TRUE(list.Admits(c.admitted));
    EXPECT_FALSE(list.Admits(c.refused));
  }
}

TEST_F(ListTest, NestedFoldersAreWalkedAndTheWholeDropSortedByName) {
  Touch("drop/folder/b.mov");
  Touch("drop/folder/sub/deeper/e.mov");
  Touch("drop/folder/sub/a.mov");
  Touch("drop/folder/sub/readme.txt");
  Touch("drop/c.mov");
  // The whole drop is sorted by name after the walk, so e.mov from deep down sorts among clips
  // given directly, such as c.mov. readme.txt is filtered out.
  Drop({dir / "drop/folder", dir / "drop/c.mov"});
  EXPECT_EQ(ClipNames(), (Names{"a.mov", "b.mov", "c.mov", "e.mov"}));
  EXPECT_EQ(window->curfile, 0);
  EXPECT_EQ(Label(), "1/4 a.mov");
}

TEST_F(ListTest, EqualNamesKeepTheOrderTheWalkFoundThem) {
  const fs::path first = Touch("one/Clip.mov");
  const fs::path second = Touch("two/clip.MOV");
  const fs::path third = Touch("three/CLIP.mov");
  // The three names differ only in case and compare equal, so they keep the walk order, which
  // follows the dropped folders: three, one, two.
  Drop({dir / "three", dir / "one", dir / "two"});
  ASSERT_EQ(window->fft.size(), 3u);
  EXPECT_EQ(window->fft[0]->f->Path(), third);
  EXPECT_EQ(window->fft[1]->f->Path(), first);
  EXPECT_EQ(window->fft[2]->f->Path(), second);
}

TEST_F(ListTest, EntriesWithoutAFileAreSkipped) {
  // Null entries in the drag are skipped; only the one real file becomes a clip.
  platform::DragItem drag({nullptr, platform::FolderItem::FromPath(Touch("x.mov")), nullptr});
  window->Event_DropObject(drag, 0);
  EXPECT_EQ(ClipNames(), Names{"x.mov"});
}

// Folder structures with real links, dropped on the window through Qt: each real folder is
// walked once, and no link leads out of the drop to a folder above it.
TEST_F(ListTest, LinksNeitherRepeatAFolderNorLeaveTheDrop) {
  // Absolute targets such as "/" are used as given; others are taken relative to the test
  // directory.
  const auto link = [this](const std::string& target, const std::string& name) {
    fs::create_directories((dir / name).parent_path());
    fs::create_symlink(target.front() == '/' ? fs::path(target) : dir / target, dir / name);
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> dropped;
    Names clips;
  };
  // Each case's expected clips show what the walk must not reach: outside.mov above the drop,
  // anything under the root, a repeated folder, or a folder dropped twice.
  const std::vector<Case> cases{
      {"link to the parent", [&] { Touch("p/outside.mov"); Touch("p/top/a.mov"); link("p", "p/top/up"); },
       {"p/top"}, {"a.mov"}},
      {"link to the root", [&] { Touch("r/top/a.mov"); link("/", "r/top/root"); }, {"r/top"}, {"a.mov"}},
      {"links to itself and to a grandparent, deeper down",
       [&] { Touch("g/top/sub/b.mov"); link("g/top", "g/top/sub/back"); link("g", "g/top/sub/deep/up"); },
       {"g/top"}, {"b.mov"}},
      {"link sideways to a folder of the drop",
       [&] { Touch("s/top/sub/b.mov"); link("s/top/sub", "s/top/sideways"); }, {"s/top"}, {"b.mov"}},
      {"links to a file and to a folder elsewhere",
       [&] { Touch("e/top/a.mov"); Touch("e/else/x.mov"); Touch("e/other/y.mov"); link("e/else/x.mov", "e/top/f.mov");
             // A link to a file outside the drop becomes a clip under the link's own name, f.mov.
             // A folder link leading elsewhere, not above the drop, is walked, giving y.mov.
             link("e/other", "e/top/other"); },
       {"e/top"}, {"a.mov", "f.mov", "y.mov"}},
      {"the same folder dropped twice, once through a link",
       [&] { Touch("t/f/a.mov"); link("t/f", "t/link"); }, {"t/f", "t/link"}, {"a.mov"}},
      {"a folder dropped with one inside it", [&] { Touch("i/a/b/c.mov"); Touch("i/a/d.mov"); },
       {"i/a/b", "i/a"}, {"c.mov", "d.mov"}},
      {"a folder dropped through a link, linking back to where the link lies",
       [&] { Touch("l/real/a.mov"); Touch("l/in/z.mov"); link("l/real", "l/in/lnk"); link("l/in", "l/real/back"); },
       {"l/in/lnk"}, {"a.mov"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share the test directory, each under its own top folder.
    c.arrange();
    window->fft.clear();
    std::vector<fs::path> dropped;
    for (const std::string& path : c.dropped) dropped.push_back(dir / path);
    DeliverUriDrop(window->Internals().Content(), dropped);
    EXPECT_EQ(ClipNames(), c.clips);
  }
}

// Sixteen folders, each with a clip and two links to the next: sixteen clips, not 65,535.
TEST_F(ListTest, FoldersReachedByManyLinksAreWalkedOnce) {
  for (int i = 0; i < 16; ++i) {
    const std::string folder = "chain/d" + std::to_string(i);
    Touch(folder + "/clip" + std::to_string(i) + ".mov");
    if (i == 0) continue;
    const std::string previous = "chain/d" + std::to_string(i - 1);
    // Folder d(i) is reachable through 2^i link paths, so a walk that followed every path would
    // make 1 + 2 + ... + 2^15 clips.
    fs::create_directory_symlink(dir / folder, dir / (previous + "/next1"));
    fs::create_directory_symlink(dir / folder, dir / (previous + "/next2"));
  }
  DeliverUriDrop(window->Internals().Content(), {dir / "chain/d0"});
  EXPECT_EQ(window->fft.size(), 16u);
}

TEST_F(ListTest, FirstDropFillsFromTheFirstNameAndLaterDropsAppendWithoutFilling) {
  const ListMovies& movies = SharedMovies();
  // The copies put known movies under new names, so name order, not drop order, decides which
  // movie comes first.
  fs::copy_file(movies.w80, dir / "z.mov");
  fs::copy_file(movies.w96, dir / "a.mov");
  fs::copy_file(movies.w64, dir / "b.mov");
  fs::copy_file(movies.w64, dir / "y.mov");
  Drop({dir / "z.mov", dir / "a.mov"});
  EXPECT_EQ(ClipNames(), (Names{"a.mov", "z.mov"}));
  // The fields are filled from a.mov (the w96 copy), first after sorting, not from z.mov, which
  // was dropped first.
  EXPECT_EQ(window->fpsfield().Text(), "29.97");
  EXPECT_EQ(window->wwfield().Text(), "96");
  EXPECT_EQ(window->HField().Text(), "32");
  EXPECT_NEAR(window->fft[0]->duration, 3 / 29.97, 0.01);

  window->fileeditnavi(1);
  ASSERT_EQ(Label(), "2/2 z.mov");
  Drop({dir / "y.mov", dir / "b.mov"});
  // The second drop is sorted within itself and appended after the existing clips.
  EXPECT_EQ(ClipNames(), (Names{"a.mov", "z.mov", "b.mov", "y.mov"}));
  // Later drops leave the fields as the first drop set them.
  EXPECT_EQ(window->fpsfield().Text(), "29.97");
  EXPECT_EQ(window->wwfield().Text(), "96");
  EXPECT_EQ(Label(), "1/4 a.mov") << "after every drop the editor shows the first clip";
}

TEST_F(ListTest, FirstDropOfAFileThatIsNoMovieLeavesTheFieldsAndStillMakesAClip) {
  window->fpsfield().SetText("12");
  // A file that is no movie still becomes a clip, with duration 0, and the fields stay as they
  // were.
  Drop({Touch("broken.mov")});
  EXPECT_EQ(ClipNames(), Names{"broken.mov"});
  EXPECT_EQ(window->fft[0]->duration, 0);
  EXPECT_EQ(window->fpsfield().Text(), "12");
  EXPECT_EQ(Label(), "1/1 broken.mov");
}

TEST_F(ListTest, ADropThatAcceptsNothingStillShowsTheFirstClipOrADash) {
  window->fpsfield().SetText("12");
  // The .txt file is filtered out, so nothing is added and the label shows the dash.
  Drop({Touch("notes.txt")});
  EXPECT_TRUE(window->fft.empty());
  EXPECT_EQ(Label(), "-");
  EXPECT_EQ(window->fpsfield().Text(), "12");
  AddClips({"k.mov", "m.mov"});
  window->fileeditnavi(1);
  // Even a drop that adds nothing resets the editor to the first clip, although the second was
  // shown.
  Drop({Touch("notes.txt")});
  EXPECT_EQ(Label(), "1/2 k.mov");
}

TEST_F(ListTest, TheWindowTakesAUriListDropFromQt) {
  Touch("q/b.mov");
  Touch("q/a.mp4");
  Touch("q/c.txt");
  DeliverUriDrop(window->Internals().Content(), {dir / "q"});
  EXPECT_EQ(ClipNames(), (Names{"a.mp4", "b.mov"}));
  // The Qt drop path also ran GroupBox1_Open.
  EXPECT_TRUE(Ran("GroupBox1_Open"));
}

TEST_F(ListTest, TheHiddenGroupBoxFillsTheFieldsAndMakesNoClip) {
  // The group box is hidden but still takes file drops itself.
  EXPECT_TRUE(window->GroupBox1().AcceptsFileDrop());
  DeliverUriDrop(*platform::WidgetOf(window->GroupBox1()), {SharedMovies().w80, SharedMovies().w96});
  EXPECT_TRUE(Ran("GroupBox1_DropObject"));
  EXPECT_TRUE(window->fft.empty());
  // The fields take the first file's values, from w80: 25 fps at 80x48.
  EXPECT_EQ(window->fpsfield().Text(), "25");
  EXPECT_EQ(window->wwfield().Text(), "80");
  EXPECT_EQ(window->HField().Text(), "48");
}

TEST_F(ListTest, DropsAreIgnoredWhileARenderRuns) {
  window->fpsfield().SetText("12");
  {
    // While this scope is live, the Qt drop on the window, the direct Drop and the group box drop
    // are all ignored.
    platform::RenderRunningScope rendering;
    DeliverUriDrop(window->Internals().Content(), {SharedMovies().w64});
    Drop({SharedMovies().w64});
    DeliverUriDrop(*platform::WidgetOf(window->GroupBox1()), {SharedMovies().w80});
  }
  EXPECT_TRUE(window->fft.empty());
  EXPECT_EQ(window->fpsfield().Text(), "12");
  // Once the scope has ended, drops work again.
  Drop({SharedMovies().w64});
  EXPECT_EQ(window->fft.size(), 1u);
}
