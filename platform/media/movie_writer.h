#pragma once
// Writing QuickTime movies through FFmpeg's mov muxer.
//
// While a track is written the file is a fragmented movie flushed in fragments of 0.4 s, so a
// killed process keeps every frame but those of less than the last second. Closing (CloseTrack, then the
// movie's release or Close) turns it into an ordinary movie with its index: a remux into a
// temporary file in the same folder, renamed over it only when complete. Whatever ends a
// render (finish, cancel, exception), the destructors close what is open and leave a playable
// file. A failed write ends the track: what was written whole stays, and the failure is kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "platform/media/picture.h"
#include "platform/media/track_form.h"

namespace platform {

struct CodecChoice {
  std::string id;    // "h264", "prores", "mjpeg", "png", "qtrle"
  std::string name;  // shown in the compression dialog
};
// The encoders a .mov can hold that this FFmpeg has, H.264 first.
std::vector<CodecChoice> OfferedCodecs();

struct CompressionSettings {
  std::string codec = "h264";
  int quality = 75;  // 0 (smallest) .. 100 (best); "high" by default
};

struct MovieFileWriter;  // platform-internal
class SegmentTimeline;   // movie_segments.h

class EditableMovie {
public:
  explicit EditableMovie(const std::filesystem::path& path);
  ~EditableMovie();  // Close()
  EditableMovie(const EditableMovie&) = delete;
  EditableMovie& operator=(const EditableMovie&) = delete;

  int32_t TimeScale() const { return timeScale_; }
  void SetTimeScale(int32_t units) { timeScale_ = units; }
  bool SaveOnClose() const { return saveOnClose_; }
  void SetSaveOnClose(bool save) { saveOnClose_ = save; }
  bool CommitChanges();  // finishes what was written so far; true when the file is complete
  // Finishes the file; idempotent. True when it is complete: every picture added is in an
  // ordinary movie. False when writing failed; the file then keeps what could be written
  // (WriteFailure says what).
  bool Close();

  // How writing failed, once it has; `reason` in the system's words ("No space left on device").
  struct Failure {
    bool failed = false;
    bool samplesLost = false;  // pictures added are missing; else only the final index was not written
    std::string reason;
  };
  Failure WriteFailure() const;
  // The video samples the file on disk holds now; 0 when it is gone or no movie.
  int64_t FramesOnDisk() const;

  // For a movie opened with FolderItem.OpenEditableMovie: its tracks as a reader sees them.
  int TrackCountMBS() const;
  QTTrackPtr GetTrackIndexMBS(int index) const;
  // A self-contained copy of the movie in `destination`; false on failure.
  bool Flatten(const FolderItem& destination, bool resourceFork, bool fastStart, bool showProgress);

  const std::filesystem::path& Path() const { return path_; }
  std::shared_ptr<MovieFileWriter> Writer() const { return writer_; }
  void AttachWriter(std::shared_ptr<MovieFileWriter> writer) { writer_ = std::move(writer); }
  // Segments inserted into the video track of a movie opened for editing; Flatten writes them
  // into the copy, Close into the file itself when SaveOnClose is set.
  void AttachEdits(std::shared_ptr<SegmentTimeline> edits) { edits_ = std::move(edits); }

private:
  std::filesystem::path path_;
  int32_t timeScale_ = 600;
  bool saveOnClose_ = false;
  std::shared_ptr<MovieFileWriter> writer_;
  std::shared_ptr<SegmentTimeline> edits_;
};

class QTPictureMovieTrackMBS {
public:
  QTPictureMovieTrackMBS();
  ~QTPictureMovieTrackMBS();  // CloseTrack()

  // The modal compression settings dialog previewing `preview`; false when cancelled, and the
  // settings then stay as they were (H.264, high quality, unless changed earlier).
  bool RequestSettingsDialog(const Picture* preview = nullptr);
  CompressionSettings& Settings() { return settings_; }

  double FrameDuration = 0;  // seconds per added picture
  int Depth = 24;

  bool CreateTrack(EditableMovie& movie, int width, int height);  // true when the track exists
  // One sample of FrameDuration; ignored without a track. False once writing the track has
  // failed: the picture is then not written (the movie's WriteFailure says why).
  bool AddPicture(const Picture& picture);
  void CloseTrack();                        // idempotent
  int64_t FramesAdded() const;
  // The frames its encoder takes as they are; not valid without a track. A picture of that size
  // showing a frame of that form is written unconverted.
  TrackForm Form() const;

private:
  CompressionSettings settings_;
  std::shared_ptr<MovieFileWriter> writer_;
};

// Bench and test hook: told on the adding thread, as each picture is offered to an open track,
// how many pictures have been offered to tracks in this process. None by default.
void SetPictureAddedObserverForTesting(std::function<void(int64_t)> observer);

// How many frames the writers have handed to their encoders as they were decoded or mixed,
// or scaled straight from them, with no 32-bit picture between; for benchmarks and tests.
uint64_t FramesEncodedUnconverted();

}  // namespace platform
