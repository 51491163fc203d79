/*
 * Builds seed movies of many containers at run time, damages their bytes with a seeded mutator,
 * and reads a movie back through the calls the renderer makes. SeedMakers maps each file name to a
 * maker that runs an ffmpeg argument list or the platform's own movie writer, and MakeSeedMovie
 * returns the file only when that maker succeeds. MovieMutator::Mutate copies the bytes and
 * applies one to three damage steps, all drawn through Below from one mt19937_64, so the same seed
 * and input give the same mutant and the same `what` text. ReadLikeTheRenderer gathers what the
 * reader gave into a ReadOutcome and keeps only the first broken check as its fault.
 */
#include "tests/support/movie_mutants.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "platform/media/movie_writer.h"
#include "tests/support/support.h"

namespace testsupport {
namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True only when the stream is still good after every byte was written.
bool WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// The search resumes one byte past each hit, so overlapping matches count: "aa" in "aaaa" is found
// at 0, 1 and 2.
std::vector<std::size_t> FindAll(const std::string& bytes, const std::string& pattern) {
  std::vector<std::size_t> found;
  for (auto at = bytes.find(pattern); at != std::string::npos; at = bytes.find(pattern, at + 1)) found.push_back(at);
  return found;
}

// Big-endian: bytes 12 34 56 78 give 0x12345678. Bytes past the end are not read, so a field cut
// off after 12 34 gives 0x1234.
uint32_t ReadBig32(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) value = value << 8 | uint8_t(bytes[at + k]);
  return value;
}

// Most significant byte first; bytes that would fall past the end are skipped, so the string never
// grows.
void WriteBig32(std::string& bytes, std::size_t at, uint32_t value) {
  for (std::size_t k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = char(value >> (24 - 8 * k));
}

namespace {

using Args = std::vector<std::string>;

// `a` is taken by value, so appending leaves the caller's list as it was.
Args Join(Args a, const Args& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Args kVideo{"-f", "lavfi", "-i", "testsrc=s=160x120:r=25"};
const Args kSound{"-f", "lavfi", "-i", "sine=frequency=440:duration=1"};
const Args kH264{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "10"};

// The output path goes last, after every option.
bool MakeWithFfmpeg(const Args& args, const fs::path& file) { return Ffmpeg(Join(args, {file.string()})); }

// A few seconds of our own writer's H.264 mov, as the renderer makes them.
bool MakeWithOurWriter(const fs::path& file) {
  auto movie = platform::FolderItem(file).CreateMovie();
  if (!movie) return false;
  movie->SetTimeScale(2500);
  platform::QTPictureMovieTrackMBS track;
  track.FrameDuration = 1 / 25.0;
  if (!track.CreateTrack(*movie, 160, 120)) return false;
  for (int n = 0; n < 25; ++n) {
    platform::Picture picture(160, 120);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) picture.SetPixel(x, y, uint32_t((x + n * 4) % 256 << 16 | y * 2 << 8 | n * 9));
    track.AddPicture(picture);
  }
  track.CloseTrack();
  movie->SetSaveOnClose(true);
  movie->Close();
  // Counts as made only when all 25 pictures were added.
  return track.FramesAdded() == 25;
}

// Built once on the first call. The map keeps names sorted, so SeedMovieNames lists them in name
// order, not in the order written here.
const std::map<std::string, std::function<bool(const fs::path&)>>& SeedMakers() {
  static const std::map<std::string, std::function<bool(const fs::path&)>> makers{
      {"matroska.mkv",
       [](const fs::path& f) { return MakeWithFfmpeg(Join(Join(Join(kVideo, kSound), kH264), {"-frames:v", "25", "-c:a", "libvorbis"}), f); }},
      {"vp9.webm",
       [](const fs::path& f) {
         return MakeWithFfmpeg(Join(Join(kVideo, kSound), {"-frames:v", "25", "-c:v", "libvpx-vp9", "-deadline", "realtime",
                                                            "-cpu-used", "8", "-g", "10", "-c:a", "libopus"}), f);
       }},
      {"fragmented.mp4",
       [](const fs::path& f) {
         return MakeWithFfmpeg(Join(Join(Join(kVideo, kSound), kH264), {"-frames:v", "25", "-c:a", "aac", "-movflags",
                                                                        "frag_keyframe+empty_moov"}), f);
       }},
      {"stream.ts", [](const fs::path& f) { return MakeWithFfmpeg(Join(Join(Join(kVideo, kSound), kH264), {"-frames:v", "25", "-c:a", "mp2"}), f); }},
      {"latestream.ts", MakeTsWithLateStream},
      {"editlist.mp4",
       [](const fs::path& f) {
         // Makes 40 frames with two B-frames into a whole_ file beside the target, then copies its
         // streams from 0.5 s into the target; the whole_ file stays.
         fs::path whole = f.parent_path() / ("whole_" + f.filename().string());
         return MakeWithFfmpeg(Join(Join(kVideo, kH264), {"-frames:v", "40", "-bf", "2"}), whole) &&
                MakeWithFfmpeg({"-ss", "0.5", "-i", whole.string(), "-c", "copy"}, f);
       }},
      {"hevc.mp4",
       [](const fs::path& f) {
         return MakeWithFfmpeg(Join(kVideo, {"-frames:v", "25", "-c:v", "libx265", "-x265-params", "log-level=error:keyint=10",
                                             "-tag:v", "hvc1", "-pix_fmt", "yuv420p"}), f);
       }},
      {"animated.gif",
       [](const fs::path& f) { return MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=s=80x60:r=10", "-frames:v", "10"}, f); }},
      {"prores.mov",
       [](const fs::path& f) { return MakeWithFfmpeg(Join(kVideo, {"-frames:v", "8", "-c:v", "prores_ks", "-profile:v", "0"}), f); }},
      {"twovideo.mov",
       [](const fs::path& f) {
         // Two lavfi inputs mapped as two video streams of one file.
         return MakeWithFfmpeg(Join(Join(Join(kVideo, {"-f", "lavfi", "-i", "testsrc2=s=96x64:r=25"}), kH264),
                                    {"-map", "0:v", "-map", "1:v", "-frames:v", "25"}), f);
       }},
      {"soundfirst.mov",
       [](const fs::path& f) {
         // The sound input comes first and is mapped first.
         return MakeWithFfmpeg(Join(Join(Join(kSound, kVideo), kH264), {"-map", "0:a", "-map", "1:v", "-t", "1", "-c:a", "aac"}), f);
       }},
      {"ourwriter.mov", MakeWithOurWriter},
  };
  return makers;
}

// Box types of ISO and QuickTime files, and Matroska element ids, whose size fields lie well.
const std::vector<std::string>& SizedNames() {
  static const std::vector<std::string> names{
      "moov", "trak", "mdia", "minf", "stbl", "stsd", "stts", "stsz", "stsc", "stco", "co64", "stss",
      "ctts", "elst", "edts", "mvhd", "tkhd", "mdhd", "hdlr", "avcC", "hvcC", "moof", "traf", "trun",
      "tfhd", "tfdt", "mfhd", "mdat", "mvex", "trex", "sidx",
      std::string("\x1A\x45\xDF\xA3", 4), std::string("\x18\x53\x80\x67", 4), std::string("\x1F\x43\xB6\x75", 4),
      std::string("\x16\x54\xAE\x6B", 4), std::string("\x1C\x53\xBB\x6B", 4), std::string("\x15\x49\xA9\x66", 4),
      std::string("\x63\xA2", 2), std::string("\x44\x89", 2), std::string("\xA3", 1), std::string("\xAE", 1)};
  return names;
}

}  // namespace

// Three parts are joined byte by byte: 50 frames of video alone, 25 frames with sound offset to 2
// s, and 15 frames of noise offset to 3 s, 90 frames in all. The part files stay beside the
// result.
bool MakeTsWithLateStream(const fs::path& file) {
  const Args video{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "0", "-g", "25"};
  const fs::path folder = file.parent_path(), stem = file.stem();
  auto part = [&](const std::string& suffix) { return folder / (stem.string() + suffix); };
  bool made = MakeWithFfmpeg(Join(Join(kVideo, video), {"-frames:v", "50"}), part("_a.ts")) &&
              MakeWithFfmpeg(Join(Join(Join(kVideo, kSound), video), {"-frames:v", "25", "-c:a", "mp2", "-output_ts_offset", "2"}),
                             part("_b.ts")) &&
              // Noise coded losslessly: a tail large enough that the duration estimate stays in it.
              MakeWithFfmpeg(Join({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25,noise=alls=100:allf=t+u"},
                                  Join(video, {"-qp", "0", "-frames:v", "15", "-output_ts_offset", "3"})),
                             part("_c.ts"));
  // The && chain stops at the first part that fails, and nothing is written then.
  return made && WriteBytes(file, ReadBytes(part("_a.ts")) + ReadBytes(part("_b.ts")) + ReadBytes(part("_c.ts")));
}

std::vector<std::string> SeedMovieNames() {
  std::vector<std::string> names;
  for (const auto& [name, maker] : SeedMakers()) names.push_back(name);
  return names;
}

// Empty for an unknown name, a maker that fails, or a maker that reports success without leaving
// the file.
fs::path MakeSeedMovie(const std::string& name, const fs::path& folder) {
  auto maker = SeedMakers().find(name);
  fs::path file = folder / name;
  if (maker == SeedMakers().end() || !maker->second(file) || !fs::exists(file)) return {};
  return file;
}

// Modulo of a 64-bit draw; a bound of 0 gives 0 instead of dividing by zero.
std::size_t MovieMutator::Below(std::size_t bound) {
  return bound == 0 ? 0 : std::size_t(random_() % bound);
}

void MovieMutator::FlipBits(std::string& bytes, std::string& what) {
  // One to sixteen flips, each XORing a single random bit of a random byte; an empty string is
  // left alone but still logged.
  std::size_t flips = 1 + Below(16);
  for (std::size_t k = 0; k < flips && !bytes.empty(); ++k) bytes[Below(bytes.size())] ^= char(1 << Below(8));
  what += " flip" + std::to_string(flips);
}

void MovieMutator::Cut(std::string& bytes, std::string& what) {
  // Below(size) is always under size, so a non-empty file loses at least one byte; an empty one
  // stays empty.
  bytes.resize(Below(bytes.size()));
  what += " cut@" + std::to_string(bytes.size());
}

// A size field (the 4 bytes before a box type; the byte after an element id) or the count
// that follows a box's version and flags, set to a value that lies.
void MovieMutator::LieInSizeField(std::string& bytes, std::string& what) {
  const auto& names = SizedNames();
  const std::string& name = names[Below(names.size())];
  auto places = FindAll(bytes, name);
  // A name not present in these bytes falls back to bit flips, so every call damages something
  // unless the bytes are empty.
  if (places.empty()) return FlipBits(bytes, what);
  std::size_t at = places[Below(places.size())];
  static const uint32_t lies[] = {0, 1, 7, 8, 9, 0x7fffffff, 0xffffffff, 0x10000, 0x00ffffff};
  // One time in four the lie is a fully random 32-bit value, otherwise one of the table's edge
  // values.
  uint32_t lie = Below(4) == 0 ? uint32_t(random_()) : lies[Below(std::size(lies))];
  // A four-character name starting with a letter is treated as a box type; at >= 4 ensures its
  // size field lies inside the bytes.
  bool boxType = name.size() == 4 && std::isalpha(uint8_t(name[0]));
  if (boxType && at >= 4) {
    // at - 4 is the box's size field; at + 8 skips the type and the 4 bytes of version and flags
    // to reach the first count.
    std::size_t field = Below(2) == 0 ? at - 4 : at + 8;  // the size, or the entry count
    // One time in three the field is only nudged by -4 to +4. Unsigned wrap-around makes a size of
    // 2 nudged by -4 become 0xfffffffe.
    WriteBig32(bytes, field, Below(3) == 0 ? ReadBig32(bytes, field) + uint32_t(Below(9)) - 4 : lie);
    what += " box " + name + "@" + std::to_string(field) + "=" + std::to_string(ReadBig32(bytes, field));
  } else if (at + name.size() < bytes.size()) {
    static const char sizeBytes[] = {char(0x01), char(0xFF), char(0x80), char(0x08), char(0x40)};
    bytes[at + name.size()] = Below(2) == 0 ? sizeBytes[Below(std::size(sizeBytes))] : char(lie);
    what += " element@" + std::to_string(at);
  }
}

void MovieMutator::RepeatChunk(std::string& bytes, std::string& what) {
  if (bytes.empty()) return;
  // The chunk is 1 to 4096 bytes and never runs past the end: start 10 in 12 bytes gives a length
  // of 1 or 2.
  std::size_t start = Below(bytes.size()), length = 1 + Below(std::min<std::size_t>(bytes.size() - start, 4096));
  // `to` may equal the size, which appends the copy at the end.
  std::size_t to = Below(bytes.size() + 1);
  bytes.insert(to, bytes.substr(start, length));
  what += " repeat " + std::to_string(start) + "+" + std::to_string(length) + "@" + std::to_string(to);
}

std::string MovieMutator::Mutate(const std::string& bytes, std::string& what) {
  std::string mutant = bytes;
  what.clear();
  std::size_t steps = 1 + Below(3);
  for (std::size_t k = 0; k < steps; ++k) {
    // Out of seven, bit flips take two, a cut one, size lies three and a repeat one.
    switch (Below(7)) {
      case 0: case 1: FlipBits(mutant, what); break;
      case 2: Cut(mutant, what); break;
      case 3: case 4: case 5: LieInSizeField(mutant, what); break;
      default: RepeatChunk(mutant, what); break;
    }
  }
  return mutant;
}

namespace {

// Only the first broken promise is kept, so later checks cannot hide the earliest fault.
void Check(ReadOutcome& outcome, bool holds, const std::string& broken) {
  if (!holds && outcome.fault.empty()) outcome.fault = broken;
}

// The renderer's walk: every sample in turn drawn into a world of the movie's size.
void WalkFrames(platform::Movie& movie, int maxFrames, ReadOutcome& outcome) {
  const int width = movie.BaseMovieWidth(), height = movie.BaseMovieHeight();
  platform::GWorldMBS world;
  // Pictures are copied only when the movie has a positive size and a 32-bit world was made and
  // attached. Otherwise the walk still steps through times and checks their order.
  bool drawn = width > 0 && height > 0 && world.NewGWorld(width, height, 32) && movie.ShowMovieGWorldMBS(world.Handle()) == 0;
  // previous starts at INT32_MIN, so the first time always passes the ascending check.
  int32_t time = -1, duration = 0, previous = INT32_MIN;
  // Stops after maxFrames steps or when no next time is given, so a damaged movie cannot loop
  // forever.
  for (int step = 0; step < maxFrames && movie.NextInterestingVideoTimeMBS(time, duration); ++step) {
    Check(outcome, time > previous, "NextInterestingVideoTimeMBS went back or stood still");
    previous = time;
    movie.SetTimeMBS(time);
    platform::QuickTimePollMBS();
    if (!drawn) continue;
    auto picture = world.CopyPicture();
    if (picture) ++outcome.pictures;
    Check(outcome, !picture || (picture->Width() == width && picture->Height() == height), "world picture of another size");
  }
}

}  // namespace

ReadOutcome ReadLikeTheRenderer(const fs::path& file, int maxFrames) {
  ReadOutcome outcome;
  auto movie = platform::Movie::Open(file);
  // A movie that does not open gives opened false and no fault.
  if (!movie) return outcome;
  outcome.opened = true;
  outcome.duration = movie->DurationMBS();
  Check(outcome, std::isfinite(outcome.duration) && outcome.duration >= 0, "duration not a length");
  // Tracks are asked for by index 1 through the count, and each counted one must be returned.
  for (int track = 1; track <= movie->TrackCountMBS(); ++track)
    Check(outcome, bool(movie->GetTrackIndexMBS(track)), "a counted track is missing");
  Check(outcome, movie->TimeScaleMBS() > 0, "time scale not positive");
  const auto& times = movie->SampleTimes();
  outcome.samples = times.size();
  // adjacent_find with >= finds the first pair where a time does not rise, so equal times fail
  // too: {0, 40, 40} is not ascending.
  Check(outcome, std::adjacent_find(times.begin(), times.end(), std::greater_equal<int32_t>()) == times.end(),
        "sample times not ascending");
  WalkFrames(*movie, maxFrames, outcome);
  if (!times.empty()) {
    // Asks for the first, the middle, a time far past the end and one far before the start. Any
    // picture returned, even out of range, is counted and must have the movie's size.
    for (double time : {double(times.front()), double(times[times.size() / 2]), double(times.back()) + 1e6, -1e6}) {
      auto picture = movie->MoviePictureFramesMBS(time);
      if (!picture) continue;
      ++outcome.pictures;
      Check(outcome, picture->Width() == movie->BaseMovieWidth() && picture->Height() == movie->BaseMovieHeight(),
            "MoviePictureFramesMBS of another size");
    }
  }
  return outcome;
}

}  // namespace testsupport
