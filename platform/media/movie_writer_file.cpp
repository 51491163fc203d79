/*
 * MovieFileWriter encodes one track in three steps. StartTrack opens the encoder and starts a
 * worker thread. Add feeds pictures into a queue of at most two, guarded by mutex_ and changed_.
 * CloseTrack lets the worker drain that queue, joins it and finishes the encoder. Finish then
 * closes the track and remuxes the fragmented file in place into an ordinary movie. Any failure
 * sets failed_, which wakes a waiting Add and makes every later Add refuse, while only the first
 * error text is kept.
 */
#include "platform/media/movie_writer_file.h"

#include "platform/media/movie_writer_remux.h"

namespace platform {

// Finish is guarded by finished_, so a writer dropped without Close still remuxes its file, and an
// explicit earlier Finish is not repeated.
MovieFileWriter::~MovieFileWriter() { Finish(); }

bool MovieFileWriter::StartTrack(const writer::TrackFormat& format) {
  // One track per writer: once a track was written or the file finished, another start is refused.
  if (trackOpen_ || trackWritten_ || finished_) return false;
  std::string error;
  encoder_ = writer::TrackEncoder::Open(path_, format, error);
  if (!encoder_) {
    SetError(error);
    return false;
  }
  format_ = format;
  form_ = encoder_->Form();
  trackOpen_ = true;
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    SetError("cannot start the encoding thread");
    // The encoder is finished and the track marked written so that Finish still remuxes whatever
    // the encoder already put on disk.
    trackOpen_ = false;
    encoder_->Finish();
    trackWritten_ = true;
    return false;
  }
  return true;
}

bool MovieFileWriter::Add(writer::QueuedPicture picture) {
  if (!trackOpen_) return true;
  std::unique_lock lock(mutex_);
  // Wakes on failure too, so an Add can never wait forever on a worker that has stopped.
  changed_.wait(lock, [this] { return queue_.size() < kQueueLimit || failed_; });
  if (failed_) return false;
  queue_.push_back(std::move(picture));  // shares the pixels; the caller draws its next frame elsewhere
  ++framesAdded_;
  changed_.notify_all();
  return true;
}

void MovieFileWriter::Work() {
  while (true) {
    writer::QueuedPicture picture;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      // The worker returns only when closing_ is set and the queue is empty, so CloseTrack still
      // encodes every queued picture.
      if (queue_.empty()) return;
      picture = std::move(queue_.front());
      queue_.pop_front();
      changed_.notify_all();
    }
    if (!encoder_->Encode(picture)) {
      std::lock_guard lock(mutex_);
      failed_ = trackFailed_ = true;
      if (error_.empty()) error_ = encoder_->Error();
      // Clearing the queue and notifying releases an Add blocked on a full queue; it then sees
      // failed_ and returns false.
      queue_.clear();
      changed_.notify_all();
      return;
    }
  }
}

bool MovieFileWriter::CloseTrack() {
  if (!trackOpen_) return trackWritten_ && !TrackFailed();
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    changed_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  trackOpen_ = false;
  trackWritten_ = true;
  // Draining the encoder can fail even after every Encode succeeded; that also counts as lost
  // samples.
  if (!encoder_->Finish()) {
    SetError(encoder_->Error());
    std::lock_guard lock(mutex_);
    trackFailed_ = true;
  }
  encoder_.reset();
  return !TrackFailed();
}

bool MovieFileWriter::Finish() {
  if (finished_) return complete_;
  CloseTrack();
  finished_ = true;
  if (!trackWritten_) return false;
  // The fragmented file stays as it is when the remux fails: it plays, only less well indexed.
  std::string error;
  const bool remuxed = writer::RemuxToMov(path_, path_, error);
  if (!remuxed) SetError(error);
  complete_ = remuxed && !TrackFailed();
  return complete_;
}

bool MovieFileWriter::TrackFailed() const {
  std::lock_guard lock(mutex_);
  return trackFailed_;
}

std::string MovieFileWriter::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void MovieFileWriter::SetError(const std::string& error) {
  std::lock_guard lock(mutex_);
  failed_ = true;
  if (error_.empty()) error_ = error;
}

}  // namespace platform
