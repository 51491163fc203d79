// The line reader: every line read at once, stepping back, reading past either end.
#include <gtest/gtest.h>

#include "settingslog/textinputstreamb.h"
#include "tests/settingslog/log_fixture.h"

namespace {

// Every case rewrites the same file before opening a new reader. The cases show that \n, \r\n and
// a lone \r each end one line, that a final line end adds no empty line, and that eof() is true at
// once only when the file has no lines.
TEST(textinputstreamb, ReadsEveryLineWhateverItsLineEnd) {
  testsupport::TempDir dir;
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
      {"\n\n", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteWholeFile(dir / "t.txt", c.text);
    textinputstreamb in(platform::FolderItem::FromPath(dir / "t.txt"));
    EXPECT_NE(in.ti, nullptr);
    EXPECT_EQ(in.lines, c.lines);
    EXPECT_EQ(in.eof(), c.lines.empty());
  }
}

// position() counts the lines read, and readline() past the end returns "" yet still counts. After
// "one", "one" again, "two" and two empty reads it stands at 4, so 4 - 3 = 1 reads "two" again. A
// negative position reads "" without being eof.
TEST(textinputstreamb, StepsBackAndReadsPastTheEndAsEmptyLines) {
  testsupport::TempDir dir;
  WriteWholeFile(dir / "t.txt", "one\ntwo\n");
  textinputstreamb in(platform::FolderItem::FromPath(dir / "t.txt"));
  EXPECT_EQ(in.readline(), "one");
  in.position(in.position() - 1);
  EXPECT_EQ(in.readline(), "one");
  EXPECT_EQ(in.readline(), "two");
  EXPECT_TRUE(in.eof());
  EXPECT_EQ(in.readline(), "");
  EXPECT_EQ(in.readline(), "");
  EXPECT_EQ(in.position(), 4) << "reading past the end keeps counting";
  in.position(in.position() - 3);
  EXPECT_EQ(in.readline(), "two");
  in.position(-5);
  EXPECT_EQ(in.readline(), "") << "a position before the start reads nothing";
  EXPECT_FALSE(in.eof());
}

// ti stays null for a null item, a missing file and a folder alike, and the folder also reads as
// eof.
TEST(textinputstreamb, LeavesTiUnsetWhenNothingOpens) {
  testsupport::TempDir dir;
  EXPECT_EQ(textinputstreamb(nullptr).ti, nullptr);
  EXPECT_EQ(textinputstreamb(platform::FolderItem::FromPath(dir / "missing.txt")).ti, nullptr);
  textinputstreamb folder(platform::FolderItem::FromPath(dir.Path()));
  EXPECT_EQ(folder.ti, nullptr);
  EXPECT_TRUE(folder.eof());
}

}  // namespace
