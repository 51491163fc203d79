// The long run of damaged movies through the reader:
//   movie_mutants_run <seed> <mutants per seed movie> [frames walked, 60] [folder to keep faults
//   and the slowest mutant in] [only this seed movie]
// Each line on standard error names the mutant about to be read, so a crash names its cause;
// standard output gets the summary. Exits 1 when the reader broke a promise.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/movie_mutants.h"
#include "tests/support/support.h"

namespace {

struct Tally {
  int mutants = 0, opened = 0, faults = 0;
  double slowest = 0;
  std::string slowestWhat;
};

void RunSeedMovie(const std::string& name, uint64_t seed, int count, int frames, const std::string& keep, Tally& tally) {
  testsupport::TempDir dir;
  const auto file = testsupport::MakeSeedMovie(name, dir.Path());
  if (file.empty()) {
    std::printf("%s: the seed could not be made\n", name.c_str());
    ++tally.faults;
    return;
  }
  const std::string bytes = testsupport::ReadBytes(file);
  for (char c : name) seed = seed * 31 + uint8_t(c);
  testsupport::MovieMutator mutator(seed);
  for (int n = 0; n < count; ++n) {
    std::string what;
    const auto mutant = dir / ("mutant" + file.extension().string());
    const std::string mutated = mutator.Mutate(bytes, what);
    testsupport::WriteBytes(mutant, mutated);
    std::fprintf(stderr, "%s %d:%s\n", name.c_str(), n, what.c_str());
    auto start = std::chrono::steady_clock::now();
    auto outcome = testsupport::ReadLikeTheRenderer(mutant, frames);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++tally.mutants;
    tally.opened += outcome.opened;
    if (seconds > tally.slowest) {
      tally.slowest = seconds, tally.slowestWhat = name + " " + std::to_string(n) + ":" + what;
      if (!keep.empty()) testsupport::WriteBytes(std::filesystem::path(keep) / ("slowest_" + name), mutated);
    }
    if (outcome.fault.empty()) continue;
    ++tally.faults;
    std::printf("FAULT %s %d:%s: %s\n", name.c_str(), n, what.c_str(), outcome.fault.c_str());
    if (!keep.empty()) testsupport::WriteBytes(std::filesystem::path(keep) / (std::to_string(n) + "_" + name), mutated);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <seed> <mutants per seed movie> [frames walked] [folder to keep faults in] [seed movie]\n", argv[0]);
    return 2;
  }
  const uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const int count = std::atoi(argv[2]);
  const int frames = argc > 3 ? std::atoi(argv[3]) : 60;
  const std::string keep = argc > 4 ? argv[4] : "";
  const std::string only = argc > 5 ? argv[5] : "";
  Tally tally;
  for (const auto& name : testsupport::SeedMovieNames())
    if (only.empty() || name == only) RunSeedMovie(name, seed, count, frames, keep, tally);
  std::printf("mutants %d, opened %d, faults %d, slowest read %.2f s (%s)\n", tally.mutants, tally.opened, tally.faults,
              tally.slowest, tally.slowestWhat.c_str());
  return tally.faults ? 1 : 0;
}
