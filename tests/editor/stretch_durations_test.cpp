// "Stretch Durations": every clip's second gettingthere from the remaining durations of the
// clips' movies, read afresh from their files, softened by the amount field.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "tests/editor/list_fixture.h"

namespace {

// Movies of 10, 20 and 30 seconds at 5 fps, made once for the program.
struct StretchMovies {
  // The files for the 10-, 20- and 30-second movies.
  std::filesystem::path s10, s20, s30;
};

std::filesystem::path MakeLongMovie(const testsupport::TempDir& dir, int seconds) {
  const std::filesystem::path file = dir / ("s" + std::to_string(seconds) + ".mov");
  // 16 × 16 pixels at 5 fps with seconds × 5 frames, so 10 s gives 50 frames.
  EXPECT_TRUE(testsupport::MakeNumberedClip(file, 16, 16, 5, seconds * 5, 200));
  return file;
}

const StretchMovies& Movies() {
  static testsupport::TempDir dir;
  static const StretchMovies movies{MakeLongMovie(dir, 10), MakeLongMovie(dir, 20), MakeLongMovie(dir, 30)};
  return movies;
}

// Defaults are a file start of 0 and a first gettingthere of 0.
struct ClipSpec {
  std::filesystem::path movie;
  double startTime = 0;
  double gettingthere0 = 0;
};

struct StretchCase {
  const char* name;
  std::vector<ClipSpec> clips;
  std::string amount;
  std::vector<double> expected;  // gettingthere(1) of each clip
};

// A value that no case produces, so an untouched clip is easy to detect.
constexpr double kStale = 7;  // what every clip's "file gettingthere 2" held before

class StretchTest : public ListTest {
protected:
  // The first gettingthere comes from the spec. The second is set to kStale so the stretch must
  // overwrite it.
  folderitemandPtr Add(const ClipSpec& spec) {
    folderitemandPtr clip = AddMovieClip(spec.movie);
    clip->startTime = spec.startTime;
    clip->gettingthere = {spec.gettingthere0, kStale};
    return clip;
  }
  void Stretch(const std::string& amount) {
    // The amount goes into ruutukentta, and BevelButton5 runs the stretch.
    window->ruutukentta().SetText(amount);
    window->BevelButton5().Push();
  }
};

}  // namespace

TEST_F(StretchTest, FixtureMoviesLastWhatTheirNamesSay) {
  const std::vector<std::pair<std::filesystem::path, double>> movies{
      {Movies().s10, 10}, {Movies().s20, 20}, {Movies().s30, 30}};
  for (const auto& [file, seconds] : movies) {
    platform::MoviePtr movie = platform::FolderItem::FromPath(file)->OpenAsMovie();
    ASSERT_TRUE(movie) << file;
    EXPECT_NEAR(movie->DurationMBS(), seconds, 1e-9) << file;
  }
}

TEST_F(StretchTest, SetsTheSecondGettingthereFromTheRemainingDurations) {
  const StretchMovies& m = Movies();
  // Remaining durations of 20 s and 10 s give 100 and 10/20 × 100 = 50. Amount a moves each value
  // toward 100: 50 + (100 − 50) × 0.5 = 75, and with −50, 50 − 25 = 25. A first gettingthere of
  // 200 halves the 20 s left on s30 to 10, giving 50. A start of 15 on s10 leaves −5 s, which
  // gives −25, or 37.5 at amount 50.
  const std::vector<StretchCase> cases{
      {"amount empty", {{m.s20}, {m.s10}}, "", {100, 50}},
      {"amount 50", {{m.s20}, {m.s10}}, "50", {100, 75}},
      {"amount 100", {{m.s20}, {m.s10}}, "100", {100, 100}},
      {"a frame limit counts as 0", {{m.s20}, {m.s10}}, "500", {100, 50}},
      {"no number counts as 0", {{m.s20}, {m.s10}}, "frames", {100, 50}},
      {"a negative amount is not clamped", {{m.s20}, {m.s10}}, "-50", {100, 25}},
      {"the longest clip need not be first", {{m.s10}, {m.s30}, {m.s20}}, "", {100.0 / 3, 100, 200.0 / 3}},
      {"file start and first gettingthere", {{m.s20}, {m.s30, 10, 200}}, "", {100, 50}},
      {"a slow first gettingthere lengthens", {{m.s10, 0, 50}, {m.s20}}, "", {100, 100}},
      {"a file start past the end", {{m.s20}, {m.s10, 15}}, "", {100, -25}},
      {"a file start past the end, amount 50", {{m.s20}, {m.s10, 15}}, "50", {100, 37.5}},
      {"one clip", {{m.s10, 4}}, "", {100}},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the list so clips from earlier cases do not change the longest duration.
    window->fft.clear();
    std::vector<folderitemandPtr> clips;
    for (const ClipSpec& spec : c.clips) clips.push_back(Add(spec));
    Stretch(c.amount);
    ASSERT_EQ(window->fft.size(), c.expected.size());
    for (size_t i = 0; i < clips.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(clips[i]->gettingthere[1], c.expected[i], 1e-9);
      EXPECT_EQ(clips[i]->gettingthere[0], c.clips[i].gettingthere0) << "the first gettingthere is only read";
    }
  }
}

TEST_F(StretchTest, TheClipEditorShowsTheCurrentClipsNewValue) {
  Add({Movies().s20});
  Add({Movies().s10});
  // Leaves the second clip current, as the later "2/2" label shows.
  window->fileeditnavi(1000);
  window->fileeditnavi(1);
  // The field shows kStale before the stretch.
  ASSERT_EQ(window->gettingthereforfile(1).Text(), "7");
  Stretch("50");
  EXPECT_EQ(window->gettingthereforfile(1).Text(), "75");
  EXPECT_EQ(Label(), "2/2 s10.mov");
  // Ran searches the handler log, so a quiet update leaves no entry.
  EXPECT_FALSE(Ran("gettingthereforfile_TextChange")) << "the new value is shown quietly";
}

TEST_F(StretchTest, AClipWhoseFileIsNoMovieKeepsItsValueAndTakesNoShare) {
  folderitemandPtr first = Add({Movies().s20});
  // Touch gives a one-byte file that is not a movie. The other clips still scale against the 20 s
  // movie.
  folderitemandPtr broken = AddMovieClip(Touch("gone.mov"));
  broken->gettingthere[1] = kStale;
  folderitemandPtr last = Add({Movies().s10});
  Stretch("");
  EXPECT_EQ(first->gettingthere[1], 100);
  EXPECT_EQ(broken->gettingthere[1], kStale);
  EXPECT_EQ(last->gettingthere[1], 50);
}

TEST_F(StretchTest, NothingChangesOrRedrawsWithoutMaterialLeft) {
  // A sentinel label that only a redraw would replace.
  window->fileeditprinttoscreen().SetText("untouched");
  Stretch("");
  EXPECT_EQ(Label(), "untouched") << "an empty list is not redrawn";

  // Every file start at or past its movie's end: no clip has a share of anything.
  folderitemandPtr atEnd = Add({Movies().s20, 20});
  folderitemandPtr pastEnd = Add({Movies().s10, 12});
  // Added without Add, so its second gettingthere keeps the value the clip was made with.
  folderitemandPtr noMovie = AddMovieClip(Touch("none.mov"));
  Stretch("");
  // Remaining durations are 20 − 20 = 0 and 10 − 12 = −2. No clip has a positive remainder, so
  // nothing is written.
  EXPECT_EQ(atEnd->gettingthere[1], kStale);
  EXPECT_EQ(pastEnd->gettingthere[1], kStale);
  EXPECT_EQ(noMovie->gettingthere[1], 0);
  EXPECT_EQ(Label(), "untouched");
}
