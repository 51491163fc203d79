#pragma once
// What the render benches share: child processes measured on their own, the standard clips,
// frame counts read by ffprobe, and one render through the main window.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/window1.h"
#include "engine/folderitemand.h"
#include "platform/ui/dialogs.h"
#include "platform/core/folderitem.h"

namespace benchrender {

namespace fs = std::filesystem;

constexpr int kClips = 4;

inline std::string ClipName(int i) { return "clip" + std::to_string(i) + ".mp4"; }

struct ChildRun {
  bool ok = false;
  double seconds = 0;     // wall time, from before the fork to the end of the wait
  double cpuSeconds = 0;  // user and system time of the child and its threads
  double peakMegabytes = 0;
  std::string output;  // what it wrote to its standard output, when asked for
};

inline double Seconds(const timeval& time) { return double(time.tv_sec) + time.tv_usec / 1e6; }

// Runs argv and waits, measuring the whole child process from outside: wall time, CPU time and
// peak resident memory. With `captureOutput` its standard output is read into the result.
inline ChildRun RunChild(const std::vector<std::string>& argv, bool captureOutput = false) {
  ChildRun run;
  int pipeEnds[2] = {-1, -1};
  if (captureOutput && pipe(pipeEnds) != 0) return run;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (captureOutput) {
      dup2(pipeEnds[1], STDOUT_FILENO);
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  if (captureOutput) {
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
      if (got > 0) run.output.append(buffer, std::size_t(got));
      else if (errno != EINTR) break;
    }
    close(pipeEnds[0]);
  }
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakMegabytes = usage.ru_maxrss / 1024.0;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Four 1280x720 25 fps H.264 clips of moving test pictures, each of another hue.
inline bool MakeClips(const fs::path& folder, int seconds) {
  for (int i = 0; i < kClips; ++i) {
    std::ostringstream source;
    source << "testsrc2=s=1280x720:r=25:d=" << seconds << ",hue=h=" << i * 90;
    auto run = RunChild({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", source.str(),
                         "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                         (folder / ClipName(i)).string()});
    if (!run.ok) return false;
  }
  return true;
}

// The video frames of a movie as ffprobe counts them: its packets, or with `decode` the
// frames that really decode.
inline int CountFrames(const fs::path& movie, bool decode = false) {
  std::string command = std::string("ffprobe -v quiet ") +
                        (decode ? "-count_frames" : "-count_packets") +
                        " -select_streams v:0 -show_entries stream=" +
                        (decode ? "nb_read_frames" : "nb_read_packets") + " -of csv=p=0 '" + movie.string() + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  int frames = 0;
  if (std::fscanf(pipe, "%d", &frames) != 1) frames = 0;
  pclose(pipe);
  return frames;
}

// The main window set up for the standard mix (P1 = 1 s, Fading 25, 1280x720 at 25 fps, H.264 at
// the writer's default quality) with the first `count` clips of the folder, each starting
// `start` seconds in, and the output folder answered to the folder chooser.
inline std::unique_ptr<Window1> StandardMixWindow(const fs::path& clips, int count, const fs::path& output,
                                                  double start) {
  auto dialogs = std::make_unique<platform::ScriptedDialogs>();
  dialogs->folderAnswers.push_back(platform::FolderItem::FromPath(output));
  platform::SetDialogs(std::move(dialogs));
  auto window = std::make_unique<Window1>();
  window->fpsfield().SetText("25");
  window->passf(0).SetText("1");
  window->haivy().SetText("25");
  window->wwfield().SetText("1280");
  window->HField().SetText("720");
  for (int i = 0; i < count; ++i) {
    auto clip = std::make_shared<folderitemand>(
        platform::FolderItem::FromPath(clips / ClipName(i)));
    clip->startTime = start;
    window->fft.push_back(clip);
  }
  return window;
}

// One render of the standard mix of the four clips; `prepare` runs once the application exists.
inline int RenderInThisProcess(int argc, char** argv, const fs::path& clips, const fs::path& output, double start,
                               const std::function<void()>& prepare = {}) {
  SetUpProcess();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  if (prepare) prepare();
  StandardMixWindow(clips, kClips, output, start)->Thisfunction(0);
  return fs::exists(output / "kovrel_output.mov") ? 0 : 1;
}

}  // namespace benchrender
