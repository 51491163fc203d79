#include "platform/media/movie_writer.h"

#include <cmath>
#include <system_error>

#include "platform/media/compression_request.h"
#include "platform/media/movie_segments.h"
#include "platform/media/movie_writer_file.h"
#include "platform/media/movie_writer_remux.h"
#include "platform/media/picture_qt.h"

namespace platform {
namespace {

std::function<void(int64_t)>& PictureAddedObserver() {
  static std::function<void(int64_t)> observer;
  return observer;
}

}  // namespace

void SetPictureAddedObserverForTesting(std::function<void(int64_t)> observer) {
  PictureAddedObserver() = std::move(observer);
}

EditableMovie::EditableMovie(const std::filesystem::path& path) : path_(path) {}

EditableMovie::~EditableMovie() {
  try {
    Close();
  } catch (...) {
    // A destructor running during unwinding must not throw; the fragmented file still plays.
  }
}

bool EditableMovie::CommitChanges() {
  if (!writer_) return writer::ProbeTracks(path_).has_value();
  // Pictures may still come while the track is open; its fragments are on disk already.
  if (writer_->TrackOpen()) return false;
  return writer_->Finish();
}

bool EditableMovie::Close() {
  const bool finished = writer_ ? writer_->Finish() : true;
  bool edited = true;
  if (edits_ && edits_->Edited() && saveOnClose_) edited = WriteSegmentTimeline(*edits_, path_);
  edits_.reset();
  return finished && edited;
}

EditableMovie::Failure EditableMovie::WriteFailure() const {
  Failure failure;
  if (!writer_) return failure;
  failure.reason = writer_->Error();
  failure.failed = !failure.reason.empty();
  failure.samplesLost = writer_->TrackFailed();
  return failure;
}

int64_t EditableMovie::FramesOnDisk() const { return writer::CountVideoSamples(path_).value_or(0); }

int EditableMovie::TrackCountMBS() const {
  if (writer_ && !writer_->Finished()) return writer_->TrackOpen() || writer_->FramesAdded() ? 1 : 0;
  auto tracks = writer::ProbeTracks(path_);
  return tracks ? int(tracks->tracks.size()) : 0;
}

QTTrackPtr EditableMovie::GetTrackIndexMBS(int index) const {
  if (writer_ && !writer_->Finished()) {
    if (index != 1 || TrackCountMBS() < 1) return nullptr;
    return std::make_shared<QTTrackMBS>(writer_->Width(), writer_->Height());
  }
  auto tracks = writer::ProbeTracks(path_);
  if (!tracks || index < 1 || index > int(tracks->tracks.size())) return nullptr;
  if (edits_ && index == edits_->TrackIndex()) return EditableTrack(edits_);
  const auto& track = tracks->tracks[index - 1];
  return std::make_shared<QTTrackMBS>(track.width, track.height);
}

bool EditableMovie::Flatten(const FolderItem& destination, bool, bool, bool) {
  if (edits_ && edits_->Edited()) return WriteSegmentTimeline(*edits_, destination.Path());
  if (writer_ && !writer_->TrackOpen()) writer_->Finish();
  std::string error;
  if (writer::RemuxToMov(path_, destination.Path(), error)) return true;
  // A file whose tracks a .mov cannot take is copied as it is: still self-contained.
  return writer::CopyRegularFile(path_, destination.Path());
}

QTPictureMovieTrackMBS::QTPictureMovieTrackMBS() = default;

QTPictureMovieTrackMBS::~QTPictureMovieTrackMBS() {
  try {
    CloseTrack();
  } catch (...) {
    // Never throw from here: this may run while an exception unwinds the renderer.
  }
}

bool QTPictureMovieTrackMBS::RequestSettingsDialog(const Picture* preview) {
  CompressionSettings chosen = settings_;
  if (!RequestCompressionSettings(preview, chosen)) return false;
  settings_ = chosen;
  return true;
}

bool QTPictureMovieTrackMBS::CreateTrack(EditableMovie& movie, int width, int height) {
  if (writer_ && writer_->TrackOpen()) return false;
  if (width < 1 || height < 1 || movie.TimeScale() < 1) return false;
  if (!std::isfinite(FrameDuration) || FrameDuration <= 0) return false;
  // A track goes only into a new empty movie, never over frames already written.
  std::error_code failed;
  if (movie.Writer() || std::filesystem::file_size(movie.Path(), failed) != 0 || failed) return false;

  writer::TrackFormat format;
  format.width = width;
  format.height = height;
  format.timeScale = movie.TimeScale();
  format.frameDuration = FrameDuration;
  format.settings = settings_;
  auto writer = std::make_shared<MovieFileWriter>(movie.Path());
  if (!writer->StartTrack(format)) return false;
  movie.AttachWriter(writer);
  writer_ = std::move(writer);
  return true;
}

bool QTPictureMovieTrackMBS::AddPicture(const Picture& picture) {
  if (!writer_ || !writer_->TrackOpen()) return true;
  static int64_t offered = 0;
  ++offered;
  if (PictureAddedObserver()) PictureAddedObserver()(offered);
  // A picture showing a decoded frame goes as that frame: the writer's thread converts it only
  // when the encoder cannot take it as it is.
  const PictureData& data = picture.Data();
  writer::QueuedPicture queued;
  queued.frame = data.Frame();
  queued.width = data.Width();
  queued.height = data.Height();
  if (!queued.frame || !data.rgbPending) queued.image = data.Rgb();
  return writer_->Add(std::move(queued));
}

void QTPictureMovieTrackMBS::CloseTrack() {
  if (writer_) writer_->CloseTrack();
}

int64_t QTPictureMovieTrackMBS::FramesAdded() const { return writer_ ? writer_->FramesAdded() : 0; }

TrackForm QTPictureMovieTrackMBS::Form() const { return writer_ && writer_->TrackOpen() ? writer_->Form() : TrackForm{}; }

}  // namespace platform
