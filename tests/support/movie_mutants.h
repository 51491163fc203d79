#pragma once
// Damaged movies for the reader: seed movies of many containers made at run time, a seeded
// mutator of their bytes, and the reader's walk over a movie the way the renderer reads it.
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

std::string ReadBytes(const std::filesystem::path& file);
bool WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Positions of every occurrence of `pattern` (a box type, an element id) in `bytes`.
std::vector<std::size_t> FindAll(const std::string& bytes, const std::string& pattern);
uint32_t ReadBig32(const std::string& bytes, std::size_t at);
void WriteBig32(std::string& bytes, std::size_t at, uint32_t value);

// An MPEG-TS capture whose sound stream is announced only after the opening has read what it
// reads (2 s of video alone, 1 s with sound, then a large video-only tail); 90 frames.
bool MakeTsWithLateStream(const std::filesystem::path& file);

// The seed movies, one per container or layout: Matroska, WebM/VP9, fragmented MP4, MPEG-TS
// (one with a late stream), an edit-list MP4, HEVC, animated GIF, ProRes, two video tracks,
// sound first, and a movie of our own writer.
std::vector<std::string> SeedMovieNames();
// Makes seed `name` in `folder`; the file made, or an empty path when it could not be made.
std::filesystem::path MakeSeedMovie(const std::string& name, const std::filesystem::path& folder);

// Seeded damage of the kinds files meet: bit flips, a cut, box and element size fields (and
// the counts after them) set to lies, a chunk repeated. One to three of them per mutant.
class MovieMutator {
public:
  explicit MovieMutator(uint64_t seed) : random_(seed) {}
  // A damaged copy of `bytes`; `what` says what was done, to reproduce a fault by hand.
  std::string Mutate(const std::string& bytes, std::string& what);

private:
  void FlipBits(std::string& bytes, std::string& what);
  void Cut(std::string& bytes, std::string& what);
  void LieInSizeField(std::string& bytes, std::string& what);
  void RepeatChunk(std::string& bytes, std::string& what);
  std::size_t Below(std::size_t bound);  // 0 for a bound of 0
  std::mt19937_64 random_;
};

// What the reader gave for one movie; `fault` is empty unless it broke a promise of its own.
struct ReadOutcome {
  bool opened = false;
  double duration = 0;
  std::size_t samples = 0;
  int pictures = 0;  // pictures drawn or made
  std::string fault;
};
// Opens the movie, reads its tracks and duration, walks up to `maxFrames` samples with
// NextInterestingVideoTimeMBS / SetTimeMBS / QuickTimePollMBS / CopyPicture, and asks
// MoviePictureFramesMBS for a few times, checking what the reader promises on the way.
ReadOutcome ReadLikeTheRenderer(const std::filesystem::path& file, int maxFrames);

}  // namespace testsupport
