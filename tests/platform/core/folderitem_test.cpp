/*
 * Each test writes files into the fixture's temporary folder, reaches them through Child or Item
 * of the folder item made from that path, and compares the item's answers with what is on disk,
 * read back with Read. A missing path still yields an item whose answers are false, zero or null.
 * Text files are written through CreateTextFile and read back line by line through OpenAsTextFile.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/folderitem.h"
#include "tests/support/support.h"

namespace platform {
namespace {

class FolderItemTest : public testing::Test {
protected:
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(temp / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream file(temp / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  testsupport::TempDir temp;
  FolderItemPtr folder = FolderItem::FromPath(temp.Path());
};

TEST_F(FolderItemTest, ChildRefusesNamesThatCannotBeChildren) {
  // The NUL case is built with an explicit length of 3 so that the byte stays in the string. A
  // valid name that does not exist still gives an item.
  for (const std::string& name : {std::string(""), std::string("."), std::string(".."),
                                  std::string("a/b"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(folder->Child(name), nullptr);
  }
  FolderItemPtr missing = folder->Child("missing.mov");
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->Exists());
  EXPECT_FALSE(missing->Directory());
  EXPECT_EQ(missing->Length(), 0);
  EXPECT_EQ(missing->Count(), 0);
  EXPECT_EQ(missing->Name(), "missing.mov");
  EXPECT_EQ(missing->Parent()->AbsolutePath(), folder->AbsolutePath());
  EXPECT_EQ(missing->OpenAsTextFile(), nullptr);
  EXPECT_FALSE(missing->Delete());
}

TEST_F(FolderItemTest, ExistsLengthAndDirectory) {
  Write("clip.mov", "12345");
  FolderItemPtr file = folder->Child("clip.mov");
  EXPECT_TRUE(file->Exists());
  EXPECT_FALSE(file->Directory());
  EXPECT_EQ(file->Length(), 5);
  EXPECT_TRUE(folder->Directory());
  EXPECT_EQ(folder->Length(), 0);
  // A trailing separator must not change the name. The root has no parent, and an empty path gives
  // no item.
  EXPECT_EQ(FolderItem::FromPath(temp.Path() / "")->Name(), folder->Name());  // trailing slash
  EXPECT_EQ(FolderItem::FromPath("/")->Parent(), nullptr);
  EXPECT_EQ(FolderItem::FromPath(""), nullptr);
}

TEST_F(FolderItemTest, ItemsComeInByteOrderOfTheirNames) {
  for (const char* name : {"b.mov", "B.mov", "a.mov", ".hidden", "a b:c.mov"}) Write(name, "");
  std::filesystem::create_directory(temp / "sub");
  ASSERT_EQ(folder->Count(), 6);
  std::vector<std::string> names;
  for (int i = 1; i <= folder->Count(); ++i) names.push_back(folder->Item(i)->Name());
  // Plain byte order, not case-folded: '.' (0x2E) comes before 'B' (0x42), which comes before 'a'.
  // In "a b:c.mov" the space (0x20) sorts before the '.' of "a.mov". Hidden files and folders are
  // listed with the rest.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "B.mov", "a b:c.mov", "a.mov", "b.mov", "sub"}));
  EXPECT_EQ(folder->Item(0), nullptr);
  EXPECT_EQ(folder->Item(7), nullptr);
  EXPECT_TRUE(folder->Item(6)->Directory());
}

TEST_F(FolderItemTest, NamesWithAnyBytesWork) {
  const std::string odd = std::string("bad\xff\xfe name: x.mov");
  FolderItemPtr file = folder->Child(odd);
  auto out = file->CreateTextFile();
  ASSERT_NE(out, nullptr);
  out->WriteLine("x");
  out->Close();
  EXPECT_TRUE(file->Exists());
  EXPECT_EQ(file->Name(), odd);
  EXPECT_EQ(folder->Item(1)->Name(), odd);
  // Two bytes: the "x" plus the line end that WriteLine adds. The name's bytes are kept exactly as
  // given.
  EXPECT_EQ(file->Length(), 2);
  EXPECT_TRUE(file->SetName(odd + "2"));
  EXPECT_EQ(file->Name(), odd + "2");
  EXPECT_TRUE(file->Delete());
  EXPECT_EQ(folder->Count(), 0);
}

TEST_F(FolderItemTest, SetNameRenamesInPlaceAndNeverReplaces) {
  Write("one.txt", "1");
  Write("two.txt", "2");
  FolderItemPtr file = folder->Child("one.txt");
  // SetName will not replace an existing file, and that file's content stays. It also refuses
  // names that would leave the folder and empty names, and a file that does not exist cannot be
  // renamed.
  EXPECT_FALSE(file->SetName("two.txt"));
  EXPECT_EQ(Read("two.txt"), "2");
  EXPECT_FALSE(file->SetName("../escape.txt"));
  EXPECT_FALSE(file->SetName(""));
  EXPECT_TRUE(file->SetName("three.txt"));
  EXPECT_EQ(file->Name(), "three.txt");
  EXPECT_EQ(file->Length(), 1);
  EXPECT_FALSE(folder->Child("one.txt")->Exists());
  EXPECT_FALSE(folder->Child("gone.txt")->SetName("back.txt"));
}

TEST_F(FolderItemTest, DeleteRemovesFilesAndOnlyEmptyFolders) {
  std::filesystem::create_directory(temp / "full");
  Write("full/x", "");
  // A folder that still holds an entry is refused; once it is emptied, it can be deleted.
  EXPECT_FALSE(folder->Child("full")->Delete());
  EXPECT_TRUE(folder->Child("full")->Child("x")->Delete());
  EXPECT_TRUE(folder->Child("full")->Delete());
  EXPECT_FALSE(folder->Child("full")->Exists());
}

TEST_F(FolderItemTest, TextFileRoundTripAndEveryLineEnd) {
  FolderItemPtr file = folder->Child("log.txt");
  // CreateTextFile replaces the old content, and Write adds no line end.
  Write("log.txt", "old content that must go away");
  auto out = file->CreateTextFile();
  ASSERT_NE(out, nullptr);
  out->WriteLine("Start:12.5");
  out->Write("\xC3\xA4");
  out->WriteLine("");
  out->Close();
  EXPECT_EQ(Read("log.txt"), "Start:12.5\n\xC3\xA4\n");

  // \r\n, a lone \r and \n each end a line. The empty line between two \n is kept, and the last
  // line needs no line end. Past the end, ReadLine gives an empty string.
  Write("mixed.txt", "a\r\nb\rc\n\nd");
  auto in = folder->Child("mixed.txt")->OpenAsTextFile();
  ASSERT_NE(in, nullptr);
  std::vector<std::string> lines;
  while (!in->EndOfFile()) lines.push_back(in->ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
  EXPECT_EQ(in->ReadLine(), "");

  auto again = folder->Child("mixed.txt")->OpenAsTextFile();
  EXPECT_EQ(again->ReadLine(), "a");
  // ReadAll returns the rest of the file with its line ends left untouched.
  EXPECT_EQ(again->ReadAll(), "b\rc\n\nd");
  EXPECT_TRUE(again->EndOfFile());

  EXPECT_EQ(folder->CreateTextFile(), nullptr);  // a folder
  // No missing parent folder is created for the file.
  EXPECT_EQ(folder->Child("no")->Child("x.txt")->CreateTextFile(), nullptr);
}

}  // namespace
}  // namespace platform
