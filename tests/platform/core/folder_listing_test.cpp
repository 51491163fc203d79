/*
 * Checks when a folder listing can be trusted, and that FolderItem lists a folder again when
 * needed. ListingSettled looks at a folder's modification and change stamps and the time of the
 * listing, and decides whether any later change is sure to show as a new stamp. The fixture's
 * WaitUntilSettled polls it through ReadFolderStamp. The tests then add, rename, remove or replace
 * entries, either right after one another or once the stamps have settled, and expect each change
 * at the next Count or Item. FolderListingsMade counts listings, so one test can bound the
 * listings made during a walk.
 */
#include "platform/core/folder_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/core/folderitem.h"
#include "tests/support/support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kMillisecond = 1'000'000;

// Splits a nanosecond count into whole seconds and the rest for both stamps: 1'700'000'000 *
// kSecond + 123'456'789 gives 1700000000 s and 123456789 ns. Only non-negative counts are passed
// here.
FolderStamp StampAt(int64_t modified, int64_t changed) {
  FolderStamp stamp;
  stamp.modifiedSeconds = modified / kSecond;
  stamp.modifiedNanoseconds = modified % kSecond;
  stamp.changedSeconds = changed / kSecond;
  stamp.changedNanoseconds = changed % kSecond;
  return stamp;
}

TEST(ListingSettled, WaitsOutTheClockTickAndWholeSecondStamps) {
  // The listing falls half a second into its second, so the fine stamp lies about 0.38 s before it
  // and the whole-second stamp 1.5 s before it.
  const int64_t listed = 1'700'000'000 * kSecond + 500 * kMillisecond;
  const int64_t fine = 1'700'000'000 * kSecond + 123'456'789;  // a stamp with nanoseconds
  const int64_t whole = 1'699'999'999 * kSecond;                 // a stamp of whole seconds
  struct Case {
    const char* name;
    FolderStamp stamp;
    bool settled;
  };
  // Stamps just before the listing, or after it, leave it unsettled. Whole-second stamps need more
  // time than fine ones: 1.5 s is not enough and 5.5 s is. The mixed cases show that a fine change
  // stamp well before the listing settles it, even when the modification stamp alone would not.
  for (const Case& c : {
           Case{"fine stamps within a tick", StampAt(listed - 10 * kMillisecond, listed - 10 * kMillisecond), false},
           Case{"fine stamps of the same nanosecond", StampAt(listed, listed), false},
           Case{"fine stamps well before", StampAt(fine, fine), true},
           Case{"whole seconds, 1.5 s before", StampAt(whole, whole), false},
           Case{"whole seconds, 5 s before", StampAt(whole - 4 * kSecond, whole - 4 * kSecond), true},
           Case{"whole-second modification, fine change well before", StampAt(whole, fine), true},
           Case{"fine modification within a tick, fine change well before", StampAt(listed - kMillisecond, fine),
                true},
           Case{"stamps after the listing", StampAt(listed + kSecond, listed + kSecond), false},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListingSettled(c.stamp, listed), c.settled);
  }
  // Seconds at the ends of the int64 range must still compare the right way: the far future stays
  // unsettled and the far past settles.
  FolderStamp farFuture, farPast;
  farFuture.modifiedSeconds = farFuture.changedSeconds = std::numeric_limits<int64_t>::max();
  farFuture.modifiedNanoseconds = farFuture.changedNanoseconds = 1;
  farPast.modifiedSeconds = farPast.changedSeconds = std::numeric_limits<int64_t>::min();
  farPast.modifiedNanoseconds = farPast.changedNanoseconds = 1;
  EXPECT_FALSE(ListingSettled(farFuture, listed));
  EXPECT_TRUE(ListingSettled(farPast, listed));
}

class FolderListingTest : public testing::Test {
protected:
  void Write(const std::string& name) { std::ofstream(temp / name) << "x"; }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 1; i <= folder->Count(); ++i) names.push_back(folder->Item(i)->Name());
    return names;
  }
  // Waits until a listing made now is sure to see any later change as a new stamp.
  void WaitUntilSettled(const fs::path& path) {
    // Polls up to 500 times, 10 ms apart, which is about five seconds, before failing the test.
    for (int i = 0; i < 500; ++i) {
      FolderStamp stamp;
      ASSERT_TRUE(ReadFolderStamp(path, stamp));
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      if (ListingSettled(stamp, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count())) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the folder's stamps never settled";
  }

  testsupport::TempDir temp;
  // Members are made in declaration order, so temp's folder exists before this item is made from
  // its path.
  FolderItemPtr folder = FolderItem::FromPath(temp.Path());
};

// Every change is seen at the next question, whether it comes right after the previous change
// (the same tick of the file system's clock) or long after the listing.
TEST_F(FolderListingTest, AFileThatComesOrGoesIsSeenAtOnce) {
  // The first pass makes each change in the same clock tick as the one before, when the stamps
  // alone may not move. Either way, Item(1) of an emptied folder must be null.
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "long after the last change" : "right after the last change");
    Write("b.mov");
    if (settled) WaitUntilSettled(temp.Path());
    ASSERT_EQ(Names(), (std::vector<std::string>{"b.mov"}));
    Write("a.mov");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.mov", "b.mov"}));
    fs::rename(temp / "b.mov", temp / "c.mov");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.mov", "c.mov"}));
    fs::remove(temp / "a.mov");
    fs::remove(temp / "c.mov");
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->Item(1), nullptr);
  }
}

// A folder replaced by another of the same name is listed afresh.
TEST_F(FolderListingTest, AFolderReplacedUnderItsNameIsListedAfresh) {
  fs::create_directory(temp / "sub");
  std::ofstream(temp / "sub/old.mov") << "x";
  WaitUntilSettled(temp / "sub");
  // The item outlives the rename, so its answers must follow whatever now stands at the path:
  // first the new folder's file, then no children once a plain file takes the name.
  FolderItemPtr sub = FolderItem::FromPath(temp / "sub");
  ASSERT_EQ(sub->Item(1)->Name(), "old.mov");
  fs::rename(temp / "sub", temp / "gone");
  fs::create_directory(temp / "sub");
  std::ofstream(temp / "sub/new.mov") << "x";
  ASSERT_EQ(sub->Count(), 1);
  EXPECT_EQ(sub->Item(1)->Name(), "new.mov");
  fs::remove_all(temp / "sub");
  std::ofstream(temp / "sub") << "a file now";
  EXPECT_EQ(sub->Count(), 0);
  EXPECT_EQ(sub->Item(1), nullptr);
}

// Asking for the count before every child of an unchanged folder does not list it again.
TEST_F(FolderListingTest, AnUnchangedFolderIsListedOnceForAWholeWalk) {
  // Settling first keeps the stamps still during the walk. The loop asks Count 2001 times and Item
  // 2000 times, and together they may make at most one listing.
  for (int i = 0; i < 2000; ++i) Write("clip" + std::to_string(i) + ".mov");
  WaitUntilSettled(temp.Path());
  const uint64_t before = FolderListingsMade();
  int walked = 0;
  for (int i = 1; i <= folder->Count(); ++i) walked += folder->Item(i) != nullptr;
  EXPECT_EQ(walked, 2000);
  EXPECT_LE(FolderListingsMade() - before, 1u);
}

}  // namespace
}  // namespace platform
