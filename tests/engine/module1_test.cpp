// Module1: the naming rule, the remembering folder chooser and the text and number helpers.
#include "engine/module1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/ui/dialogs.h"
#include "tests/support/support.h"

namespace {

using platform::FolderItem;

// These read Module1's static fields as they stand, so they hold only while nothing earlier in the
// process has assigned them.
TEST(Module1Variables, StartValues) {
  EXPECT_FALSE(Module1::COMBIN00DOT29);
  EXPECT_FALSE(Module1::scalingbeforeaddtomov);
  EXPECT_TRUE(Module1::greedsoftensstones);
  EXPECT_FALSE(Module1::Falsekat);
  EXPECT_FALSE(Module1::shiftkeydownwhenstarted);
  EXPECT_FALSE(Module1::advancedcontrolsmon1343);
  EXPECT_FALSE(Module1::siv);
  EXPECT_EQ(Module1::lackcoloris, platform::RGB(0, 0, 0));
  EXPECT_EQ(Module1::param_one, 0.993);
  EXPECT_EQ(Module1::param_one_i, 0);
  EXPECT_FALSE(Module1::rgb_hsv_whocares);
  EXPECT_EQ(Module1::pixelsc_posint, 0);
  EXPECT_EQ(Module1::pixelsc_pos_float, 0);
  EXPECT_FALSE(Module1::fixyou820);
  EXPECT_EQ(Module1::v3prev, 0);
  EXPECT_EQ(Module1::pixelsc_pos_float_speed, 0);
  EXPECT_EQ(Module1::mon1237(), nullptr);
}

TEST(Module1Variables, ReleaseObjectsEmptiesTheCaches) {
  // ReleaseObjects sets each of these caches to null. rgbmp is checked too, although this test
  // never set it.
  Module1::last147 = FolderItem::FromPath("/tmp");
  Module1::solidcolorquicker = platform::NewPicture(4, 4, 32);
  Module1::pixelsctemp = platform::NewPicture(4, 4, 32);
  Module1::ReleaseObjects();
  EXPECT_EQ(Module1::last147, nullptr);
  EXPECT_EQ(Module1::solidcolorquicker, nullptr);
  EXPECT_EQ(Module1::pixelsctemp, nullptr);
  EXPECT_EQ(Module1::rgbmp, nullptr);
}

TEST(Fpsfromtimescale, Table) {
  struct Case {
    double scale, fps;
  };
  // The rows fit a rule of dividing or multiplying by ten until the value lies between 10 and 121:
  // 2997 goes to 299.7 and then 29.97, 5 goes to 50, while 121 stays and 122 becomes 12.2. Zero
  // and negatives come back unchanged.
  const Case cases[] = {{600, 60},    {2997, 29.97}, {2500, 25},  {1000, 100}, {30000, 30},
                        {44100, 44.1}, {5, 50},      {121, 121},  {122, 12.2}, {1210, 121},
                        {1220, 12.2}, {9.99, 99.9},  {10, 10},    {2398, 23.98}, {90000, 90},
                        {0, 0},       {-5, -5},      {-600, -600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The tolerance is relative, 1e-9 of the expected value, and never tighter than 1e-9 absolute.
    EXPECT_NEAR(Module1::fpsfromtimescale(c.scale), c.fps, 1e-9 * std::max(1.0, std::abs(c.fps)));
  }
}

TEST(Fpsfromtimescale, ValuesThatNeverSettleComeBackAsTheyAre) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Module1::fpsfromtimescale(inf), inf);
  EXPECT_EQ(Module1::fpsfromtimescale(-inf), -inf);
  EXPECT_TRUE(std::isnan(Module1::fpsfromtimescale(std::numeric_limits<double>::quiet_NaN())));
  // The largest finite double settles after repeated division by ten, at about 17.9769.
  EXPECT_NEAR(Module1::fpsfromtimescale(std::numeric_limits<double>::max()), 17.9769, 1e-3);
}

TEST(Getfileextension, Table) {
  struct Case {
    std::string name, extension;
  };
  // The extension is whatever follows the last dot, with its case kept. A trailing dot or no dot
  // at all gives an empty extension, and a name that is only ".mov" still yields "mov". Multi-byte
  // characters are carried through byte for byte.
  const Case cases[] = {{"clip.mov", "mov"}, {"a.b.MP4", "MP4"}, {".mov", "mov"},
                        {"noext", ""},       {"end.", ""},       {"", ""},
                        {".", ""},           {"a..b", "b"},      {"kovrel output.mov", "mov"},
                        {"d\xC3\xA9j\xC3\xA0.M\xC3\x96V", "M\xC3\x96V"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Module1::getfileextension(c.name), c.extension);
  }
}

TEST(Rvaluedd, Table) {
  struct Case {
    std::string line, value;
  };
  // The value is the text from the first colon up to the next colon or the end of the line, with
  // no trimming. So "a::b" gives an empty value, "Red: 255" keeps its leading space, and a line
  // with no colon gives an empty value.
  const Case cases[] = {{"p1:2.5", "2.5"},          {"File 3:clip.mov", "clip.mov"},
                        {"File 3:a:b.mov", "a"},    {"label:", ""},
                        {"------------", ""},       {"gettingthere:100", "100"},
                        {"no colon", ""},           {"", ""},
                        {":value", "value"},        {"a::b", ""},
                        {"Red: 255", " 255"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Module1::rvaluedd(c.line), c.value);
  }
}

class NamingRule : public ::testing::Test {
protected:
  void Touch(const std::string& name) { std::ofstream(dir / name) << "taken"; }
  std::string NameIn(const platform::FolderItemPtr& item) {
    if (!item) return "<none>";
    // Besides giving the name, this checks that the item lands directly in the test folder.
    EXPECT_EQ(item->Path().parent_path(), dir.Path());
    return item->Name();
  }

  testsupport::TempDir dir;
  platform::FolderItemPtr folder = FolderItem::FromPath(dir.Path());
  const std::string log = "Kovrel log.txt";
};

TEST_F(NamingRule, TakesTheFirstFreeNameInCounterOrder) {
  struct Case {
    std::vector<std::string> present;
    std::string expected;
  };
  // A free base name is used as it is. Otherwise the name takes an "o" prefix and a five-digit
  // counter from 00001, and the lowest free counter wins even when a higher one is already taken.
  // Prefixes of any other form, such as "o1" or a bare "00001", do not count as taken.
  const Case cases[] = {
      {{}, "Kovrel log.txt"},
      {{"Kovrel log.txt", "o00001Kovrel log.txt"}, "o00002Kovrel log.txt"},
      {{"o00001Kovrel log.txt"}, "Kovrel log.txt"},
      {{"Kovrel log.txt", "o00001Kovrel log.txt", "o00003Kovrel log.txt"}, "o00002Kovrel log.txt"},
      {{"Kovrel log.txt", "o1Kovrel log.txt", "00001Kovrel log.txt"}, "o00001Kovrel log.txt"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir own;
    auto ownFolder = FolderItem::FromPath(own.Path());
    std::string present;
    for (const auto& name : c.present) {
      std::ofstream(own / name) << "taken";
      present += "[" + name + "]";
    }
    SCOPED_TRACE(present);
    auto item = Module1::Childfamilymadness1253(ownFolder, log);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), c.expected);
    EXPECT_EQ(item->Path().parent_path(), own.Path());
    // The rule only picks a name and creates nothing.
    EXPECT_FALSE(item->Exists());
  }
}

TEST_F(NamingRule, AFolderOfThatNameIsTaken) {
  // A folder of that name counts as taken, just as a file does.
  std::filesystem::create_directory(dir / "kovrel_output.mov");
  EXPECT_EQ(NameIn(Module1::Childfamilymadness1253(folder, "kovrel_output.mov")),
            "o00001kovrel_output.mov");
}

TEST_F(NamingRule, NoneFolderGivesNone) {
  EXPECT_EQ(Module1::Childfamilymadness1253(nullptr, log), nullptr);
}

TEST_F(NamingRule, BoundedSearchEndsWithNoneWhenEveryCandidateIsRefused) {
  for (auto name : {log, "o00001" + log, "o00002" + log}) Touch(name);
  // The last argument is the highest counter tried. With the base, 00001 and 00002 all taken, a
  // bound of 2 runs out, while 3 reaches o00003.
  EXPECT_EQ(Module1::FirstFreeChild(folder, log, 2), nullptr);
  EXPECT_EQ(NameIn(Module1::FirstFreeChild(folder, log, 3)), "o00003" + log);
  EXPECT_EQ(Module1::FirstFreeChild(nullptr, log, 3), nullptr);
}

// No child can carry a "/" in its name: every candidate is refused, the search still ends.
TEST_F(NamingRule, NameTheFolderCannotHoldGivesNone) {
  EXPECT_EQ(Module1::Childfamilymadness1253(folder, "sub/Kovrel log.txt"), nullptr);
}

class RememberingFolderChooser : public ::testing::Test {
protected:
  void SetUp() override {
    // Clearing the remembered folder makes the first dialog open with an empty starting path.
    Module1::last147 = nullptr;
    auto owned = std::make_unique<platform::ScriptedDialogs>();
    dialogs = owned.get();
    // The scripted dialogs replace the global ones for this test, and TearDown restores the
    // previous set. The raw pointer stays valid only while the scripted set is installed.
    previous = platform::SetDialogs(std::move(owned));
  }
  void TearDown() override {
    platform::SetDialogs(std::move(previous));
    Module1::last147 = nullptr;
  }

  testsupport::TempDir dir;
  platform::ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<platform::Dialogs> previous;
};

TEST_F(RememberingFolderChooser, CancelKeepsTheFolderChosenBefore) {
  std::filesystem::create_directory(dir / "first");
  std::filesystem::create_directory(dir / "second");
  auto first = FolderItem::FromPath(dir / "first");
  auto second = FolderItem::FromPath(dir / "second");
  // The answers are given out in order, and a nullptr stands for a cancel.
  dialogs->folderAnswers = {first, nullptr, second, nullptr};

  EXPECT_EQ(Module1::SelectFolderiremember(), first);
  EXPECT_EQ(Module1::last147, first);
  EXPECT_EQ(Module1::SelectFolderiremember(), nullptr);
  EXPECT_EQ(Module1::last147, first);
  EXPECT_EQ(Module1::SelectFolderiremember(), second);
  EXPECT_EQ(Module1::SelectFolderiremember(), nullptr);
  EXPECT_EQ(Module1::last147, second);

  ASSERT_EQ(dialogs->shown.size(), 4u);
  // Each dialog opens at the last folder actually chosen. A cancel leaves the remembered folder,
  // and so the next starting path, unchanged.
  const std::string starts[] = {"", first->AbsolutePath(), first->AbsolutePath(), second->AbsolutePath()};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dialogs->shown[i].kind, "folder");
    EXPECT_EQ(dialogs->shown[i].text, "SelectFolder");
    EXPECT_EQ(dialogs->shown[i].initial, starts[i]);
  }
}

}  // namespace
