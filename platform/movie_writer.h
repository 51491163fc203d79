#pragma once
// Writing QuickTime movies through FFmpeg's mov muxer.
//
// While a track is written the file is a fragmented movie flushed about once a second, so a
// killed process keeps every frame but those of the last second. Closing (CloseTrack, then the
// movie's release or Close) turns it into an ordinary movie with its index: a remux into a
// temporary file in the same folder, renamed over it only when complete. Whatever ends a
// render (finish, cancel, exception), the destructors close what is open and leave a playable
// file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/folderitem.h"
#include "platform/movie.h"
#include "platform/picture.h"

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
  void Close();          // finishes the file; idempotent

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
  void AddPicture(const Picture& picture);  // one sample of FrameDuration; ignored without a track
  void CloseTrack();                        // idempotent
  int64_t FramesAdded() const;

private:
  CompressionSettings settings_;
  std::shared_ptr<MovieFileWriter> writer_;
};

}  // namespace platform
