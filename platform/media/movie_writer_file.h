#pragma once
// The writer behind an EditableMovie: one video track encoded on a worker thread fed through a
// small bounded queue, then the fragmented file turned into an ordinary movie. Platform-internal.
#include <QImage>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/media/movie_writer_track.h"

namespace platform {

struct MovieFileWriter {
public:
  explicit MovieFileWriter(std::filesystem::path path) : path_(std::move(path)) {}
  ~MovieFileWriter();  // Finish()
  MovieFileWriter(const MovieFileWriter&) = delete;
  MovieFileWriter& operator=(const MovieFileWriter&) = delete;

  // Opens the track; false when it cannot be written (the reason in Error()).
  bool StartTrack(const writer::TrackFormat& format);
  // Queues one picture; waits while the queue is full. Ignored when no track is open. False once
  // writing has failed: the picture is then dropped, and so is every later one.
  bool Add(writer::QueuedPicture picture);
  // Encodes what is queued, drains the encoder, writes the trailer; idempotent. False when any
  // sample did not reach the file.
  bool CloseTrack();
  // CloseTrack, then the remux into an ordinary movie; idempotent. True when the file is complete.
  // Either may fail: the fragmented file is then kept with every complete fragment.
  bool Finish();

  bool TrackOpen() const { return trackOpen_; }
  bool Finished() const { return finished_; }
  // True when writing the samples failed; false when only the final remux did.
  bool TrackFailed() const;
  int64_t FramesAdded() const { return framesAdded_; }
  int Width() const { return format_.width; }
  int Height() const { return format_.height; }
  // The frames the track's encoder takes; not valid before the track opens.
  TrackForm Form() const { return form_; }
  // The first failure in the system's words; empty when none.
  std::string Error() const;

private:
  void Work();
  void SetError(const std::string& error);

  static constexpr std::size_t kQueueLimit = 2;  // queued pictures are lost to a kill too
  std::filesystem::path path_;
  writer::TrackFormat format_;
  TrackForm form_;
  std::unique_ptr<writer::TrackEncoder> encoder_;  // used by the worker while the track is open
  std::thread worker_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<writer::QueuedPicture> queue_;
  bool closing_ = false, failed_ = false, trackFailed_ = false;
  std::string error_;
  bool trackOpen_ = false, trackWritten_ = false, finished_ = false, complete_ = false;
  int64_t framesAdded_ = 0;
};

}  // namespace platform
