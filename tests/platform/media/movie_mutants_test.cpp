// A fixed-seed run of damaged movies of every seed container through the reader: whatever the
// damage, it gives none or a movie that keeps the reader's promises, and never crashes.
#include <gtest/gtest.h>

#include "tests/support/movie_mutants.h"
#include "tests/support/support.h"

namespace {

constexpr uint64_t kSeed = 20261214;
constexpr int kMutantsPerSeedMovie = 6;
constexpr int kFramesWalked = 60;

class MovieMutants : public ::testing::TestWithParam<std::string> {};

TEST_P(MovieMutants, GiveNoneOrAMovieThatKeepsItsPromises) {
  testsupport::TempDir dir;
  const auto seedMovie = testsupport::MakeSeedMovie(GetParam(), dir.Path());
  ASSERT_FALSE(seedMovie.empty()) << "the ffmpeg CLI could not make the seed";
  auto original = testsupport::ReadLikeTheRenderer(seedMovie, kFramesWalked);
  ASSERT_TRUE(original.opened);
  EXPECT_EQ(original.fault, "");
  EXPECT_GT(original.pictures, 0);

  const std::string bytes = testsupport::ReadBytes(seedMovie);
  uint64_t seed = kSeed;
  for (char c : GetParam()) seed = seed * 31 + uint8_t(c);  // each seed movie its own run
  testsupport::MovieMutator mutator(seed);
  for (int n = 0; n < kMutantsPerSeedMovie; ++n) {
    std::string what;
    const auto mutant = dir / ("mutant" + std::to_string(n) + seedMovie.extension().string());
    ASSERT_TRUE(testsupport::WriteBytes(mutant, mutator.Mutate(bytes, what)));
    SCOPED_TRACE("mutant " + std::to_string(n) + ":" + what);
    EXPECT_EQ(testsupport::ReadLikeTheRenderer(mutant, kFramesWalked).fault, "");
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(uint8_t(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MovieMutants, ::testing::ValuesIn(testsupport::SeedMovieNames()), CaseName);

}  // namespace
