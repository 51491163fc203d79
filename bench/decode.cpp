// Decoding speed of the movie reader: every frame of a 20 s 1280x720 H.264 clip fetched the
// way the renderer does (next sample time, set time, poll, copy the world's picture), against
// the ffmpeg CLI decoding the same file on one thread.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/media/movie.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the wall time since start in seconds as a double, read from the steady clock so that
// system clock changes do not skew a run.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Fps returns 0 when seconds is 0. A run that stopped before timing anything therefore ranks
// lowest when main picks the best of three. Only Ours fills openSeconds.
struct Run {
  int frames = 0;
  double seconds = 0, openSeconds = 0;
  double Fps() const { return seconds > 0 ? frames / seconds : 0; }
};

// Open time and frame time share one start, so openSeconds is a part of seconds rather than added
// to it. If the movie or the 32-bit world fails, the run comes back with 0 frames and 0 seconds.
Run Ours(const std::filesystem::path& clip) {
  Run run;
  auto start = Clock::now();
  auto movie = platform::Movie::Open(clip);
  run.openSeconds = SecondsSince(start);
  if (!movie) return run;
  platform::GWorldMBS world;
  if (!world.NewGWorld(movie->BaseMovieWidth(), movie->BaseMovieHeight(), 32)) return run;
  movie->ShowMovieGWorldMBS(world.Handle());
  uint32_t checksum = 0;
  // The loop runs until NextInterestingVideoTimeMBS returns false. time starts at -1 and is the
  // value SetTimeMBS then seeks to.
  int32_t time = -1, duration = 0;
  while (movie->NextInterestingVideoTimeMBS(time, duration)) {
    movie->SetTimeMBS(time);
    platform::QuickTimePollMBS();
    auto picture = world.CopyPicture();
    // The centre pixel is summed into an unsigned value, where overflow just wraps. A frame is
    // counted even when CopyPicture yields nothing.
    if (picture) checksum += picture->Pixel(picture->Width() / 2, picture->Height() / 2);
    ++run.frames;
  }
  run.seconds = SecondsSince(start);
  if (checksum == 1) std::printf(" ");  // keeps the pixel reads
  return run;
}

// A clip crossfading into itself: its start and the samples half a clip on, alternately.
Run OursInterleaved(const std::filesystem::path& clip) {
  // Leaves openSeconds at 0. With 500 samples, half is 250 and the order is 0, 250, 1, 251, … 249,
  // 499, which is 500 fetches. With an odd count the last sample is never fetched.
  Run run;
  auto start = Clock::now();
  auto movie = platform::Movie::Open(clip);
  if (!movie) return run;
  platform::GWorldMBS world;
  if (!world.NewGWorld(movie->BaseMovieWidth(), movie->BaseMovieHeight(), 32)) return run;
  movie->ShowMovieGWorldMBS(world.Handle());
  const auto& times = movie->SampleTimes();
  std::size_t half = times.size() / 2;
  for (std::size_t k = 0; k < half; ++k) {
    for (std::size_t position : {k, half + k}) {
      movie->SetTimeMBS(times[position]);
      platform::QuickTimePollMBS();
      // Only fetches that produced a picture count as frames.
      if (world.CopyPicture()) ++run.frames;
    }
  }
  run.seconds = SecondsSince(start);
  return run;
}

// frames is not counted here but taken from Ours' run in the same round. If the command fails,
// frames is 0 and so is Fps.
Run FfmpegOneThread(const std::filesystem::path& clip, int frames) {
  Run run;
  auto start = Clock::now();
  bool ok = Shell("ffmpeg -nostdin -loglevel error -threads 1 -i " + Quoted(clip) + " -f null -");
  run.seconds = SecondsSince(start);
  run.frames = ok ? frames : 0;
  return run;
}

}  // namespace

int main() {
  // The process id in the name keeps concurrent runs from sharing a folder.
  auto folder = std::filesystem::temp_directory_path() / ("kovrel-bench-decode-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto clip = folder / "clip.mp4";
  std::printf("making a 20 s 1280x720 25 fps H.264 clip...\n");
  if (!Shell("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=s=1280x720:r=25:d=20 -c:v libx264 "
             "-pix_fmt yuv420p " + Quoted(clip))) {
    std::fprintf(stderr, "the ffmpeg CLI could not make the clip\n");
    std::filesystem::remove_all(folder);
    return 1;
  }

  // Best of three of each, alternated, so a warm file cache serves both alike.
  Run ours, interleaved, reference;
  // Round 0 always fills each slot, even with an Fps of 0. Later rounds replace a slot only with a
  // higher Fps.
  for (int round = 0; round < 3; ++round) {
    Run a = Ours(clip);
    if (round == 0 || a.Fps() > ours.Fps()) ours = a;
    Run c = OursInterleaved(clip);
    if (round == 0 || c.Fps() > interleaved.Fps()) interleaved = c;
    Run b = FfmpegOneThread(clip, a.frames);
    if (round == 0 || b.Fps() > reference.Fps()) reference = b;
  }
  std::filesystem::remove_all(folder);

  std::printf("\n%-40s %8s %10s %10s\n", "path", "frames", "seconds", "fps");
  std::printf("%-40s %8d %10.3f %10.1f\n", "Kovrel reader (open + every frame)", ours.frames, ours.seconds,
              ours.Fps());
  std::printf("%-40s %8s %10.3f %10s\n", "  of which open (sample index)", "", ours.openSeconds, "");
  std::printf("%-40s %8d %10.3f %10.1f\n", "Kovrel reader, two interleaved places", interleaved.frames,
              interleaved.seconds, interleaved.Fps());
  std::printf("%-40s %8d %10.3f %10.1f\n", "ffmpeg -threads 1 -f null", reference.frames, reference.seconds,
              reference.Fps());
  // Both ratios fall to 0 when the reference never ran successfully.
  double ratio = reference.Fps() > 0 ? ours.Fps() / reference.Fps() : 0;
  std::printf("\nours / ffmpeg: %.3f (target >= 0.8)\n", ratio);
  double interleavedRatio = reference.Fps() > 0 ? interleaved.Fps() / reference.Fps() : 0;
  std::printf("two interleaved places / ffmpeg: %.3f\n", interleavedRatio);
  std::printf("RESULT decode_fps_ratio %.3f\n", ratio);
  std::printf("RESULT interleaved_decode_fps_ratio %.3f\n", interleavedRatio);
  // 20 s at 25 fps is 500 frames. Any other count from the best Ours run fails the program.
  return ours.frames == 500 ? 0 : 1;
}
