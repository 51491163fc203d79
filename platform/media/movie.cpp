/*
 * Opens a movie file through the index reader, keeping its info, a MovieFrames for decoding (video
 * only) and a reusable frame buffer in Impl. Each time-based call maps a movie time to a sample
 * with SampleShownAt and forwards it to MovieFrames. SetTimeMBS only marks a draw as due;
 * QuickTimePollMBS walks the live movies and draws each due frame into the world found again from
 * its handle. Every movie registers itself in a process-wide list, which lets the poll and the
 * file release reach all of them.
 */
#include "platform/media/movie.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <vector>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/frame_decoder.h"
#include "platform/media/gworld_registry.h"
#include "platform/media/movie_frames.h"
#include "platform/media/movie_index.h"
#include "platform/media/movie_segments.h"
#include "platform/media/picture_frame.h"
#include "platform/media/picture_qt.h"
#include "platform/core/open_files.h"

namespace platform {
namespace {

// Pushed in the constructor and erased in the destructor under the same mutex that the poll and
// the file release hold, so a movie being destroyed waits for a walk that is in progress.
struct LiveMovies {
  std::mutex mutex;
  std::vector<Movie*> movies;  // not owning: a movie removes itself when it goes
};

LiveMovies& TheLiveMovies() {
  static LiveMovies live;
  return live;
}

// Runs once per process, on the first Open.
void QuietFfmpegLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace

struct Movie::Impl {
  std::filesystem::path path;
  std::shared_ptr<const KeptFile> file;  // none past the open-file limit
  movieindex::MovieInfo info;
  std::shared_ptr<MovieFrames> frames;  // none without video
  // Reused by each draw and unreferenced right after, so between draws it holds no decoded data.
  ff::Frame shown = ff::MakeFrame();    // the frame being drawn, released once drawn
  int32_t time = 0;
  bool drawDue = false;
  // Only a handle, looked up again at each draw, so a world destroyed since binding is simply
  // found missing. 0 means no world.
  intptr_t world = 0;
  TrackMediaPtr media;  // what the video track's segments are read from, made when first asked

  bool HasVideo() const { return info.videoStream >= 0; }
  // The frame shown at that time, and its sample position.
  const AVFrame* FrameShownAt(double movieTime, std::size_t* position = nullptr);
};

// Gives null without video, without frames, or when the frame buffer could not be allocated.
// `position` is written before decoding, so it is set even when the decode fails.
const AVFrame* Movie::Impl::FrameShownAt(double movieTime, std::size_t* position) {
  if (!HasVideo() || !frames || !shown) return nullptr;
  auto sample = movieindex::SampleShownAt(info.index, movieTime);
  if (!sample) return nullptr;
  if (position) *position = *sample;
  return frames->FrameAt(*sample, shown.get()) ? shown.get() : nullptr;
}

namespace {

// Decodes the frame of that sample again; black when it no longer decodes.
PictureData::FrameSource FrameAgain(std::shared_ptr<MovieFrames> frames, std::size_t position) {
  // Capturing the shared MovieFrames keeps it alive for as long as the world holds this source.
  // Each call decodes into a new frame.
  return [frames = std::move(frames), position]() -> std::shared_ptr<const DecodedFrame> {
    auto decoded = std::make_shared<DecodedFrame>();
    decoded->frame = ff::MakeFrame();
    if (!decoded->frame || !frames->FrameAt(position, decoded->frame.get())) return nullptr;
    return decoded;
  };
}

}  // namespace

MoviePtr Movie::Open(const std::filesystem::path& path) {
  // Kept while the movie lives, so that it reads this file whatever happens to the path; none
  // past the open-file limit, and then decoders open the path as they need it.
  return Open(path, KeptFile::Open(path));
}

MoviePtr Movie::Open(const std::filesystem::path& path, std::shared_ptr<const KeptFile> file) {
  QuietFfmpegLog();
  try {
    auto opened = movieindex::OpenAndReadInfo(path, file);
    if (!opened) return nullptr;
    ff::InputContext input = std::move(opened->input);
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->info = std::move(opened->info);
    // The demuxer closes here: the frames' decoders open their own while the movie is read.
    if (impl->HasVideo()) {
      const AVStream* video = input->streams[impl->info.videoStream];
      // The codec parameters are copied because `input` closes when Open returns.
      VideoSource source{path, ff::CodecParameters(avcodec_parameters_alloc()), video->time_base,
                         impl->info.videoStream, impl->info.index};
      if (!source.parameters || avcodec_parameters_copy(source.parameters.get(), video->codecpar) < 0)
        return nullptr;
      // Only a movie with video keeps the file; without video it is not stored.
      impl->file = file;  // for the video track's segments
      impl->frames = MovieFrames::Make(std::move(source), std::move(file));
    }
    // Only std::bad_alloc is caught here, and it gives none.
    return MoviePtr(new Movie(std::move(impl)));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The movie is listed from the moment it exists until its destructor runs.
Movie::Movie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  LiveMovies& live = TheLiveMovies();
  std::lock_guard lock(live.mutex);
  live.movies.push_back(this);
}

Movie::~Movie() {
  {
    LiveMovies& live = TheLiveMovies();
    std::lock_guard lock(live.mutex);
    std::erase(live.movies, this);
  }
  LetGoOfFile();
}

double Movie::DurationMBS() const { return impl_->info.durationSeconds; }
int32_t Movie::TimeScaleMBS() const { return impl_->info.timeScale; }
int Movie::TrackCountMBS() const { return int(impl_->info.tracks.size()); }

// Index is 1-based. The video track's media is made once and shared by every track object given
// out; after LetGoOfFile it is made again from the path, because `file` is then empty.
QTTrackPtr Movie::GetTrackIndexMBS(int index) const {
  if (index < 1 || index > TrackCountMBS()) return nullptr;
  const auto& track = impl_->info.tracks[index - 1];
  // The video track keeps what a later segment insertion needs to read it again.
  if (index - 1 == impl_->info.videoStream) {
    const auto& samples = impl_->info.index;
    if (!impl_->media)
      impl_->media =
          MakeTrackMedia(impl_->path, impl_->info.timeScale, samples.times, samples.lastDuration, impl_->file);
    return std::make_shared<QTTrackMBS>(track.width, track.height, impl_->media);
  }
  return std::make_shared<QTTrackMBS>(track.width, track.height);
}

int Movie::BaseMovieWidth() const {
  return impl_->HasVideo() ? impl_->info.tracks[impl_->info.videoStream].width : 0;
}

int Movie::BaseMovieHeight() const {
  return impl_->HasVideo() ? impl_->info.tracks[impl_->info.videoStream].height : 0;
}

bool Movie::NextInterestingVideoTimeMBS(int32_t& time, int32_t& duration) const {
  const auto& times = impl_->info.index.times;
  // upper_bound finds a time strictly after `time`. With times {0,100,200} and lastDuration 40:
  // 100 gives 200 with duration 40, -5 gives 0 with duration 100, and 200 gives false.
  auto next = std::upper_bound(times.begin(), times.end(), time);
  if (next == times.end()) return false;
  time = *next;
  duration = next + 1 == times.end() ? impl_->info.index.lastDuration : *(next + 1) - *next;
  return true;
}

const std::vector<int32_t>& Movie::SampleTimes() const { return impl_->info.index.times; }

void Movie::PrepareFrames(int32_t time, int count) {
  if (!impl_->HasVideo() || !impl_->frames || count < 1) return;
  if (auto sample = movieindex::SampleShownAt(impl_->info.index, time)) impl_->frames->Prepare(*sample, count);
}

void Movie::PrepareScaledFrames(int32_t time, int count, int width, int height) {
  if (!impl_->HasVideo() || !impl_->frames || count < 1) return;
  // A plan of only width and height leaves ownSize false, so every sample is scaled.
  if (auto sample = movieindex::SampleShownAt(impl_->info.index, time))
    impl_->frames->PrepareMade(*sample, count, MadePlan{width, height});
}

void Movie::PrepareOwnSizeFrames(int32_t time, const OwnSizeTurn& turn) {
  if (!impl_->HasVideo() || !impl_->frames || turn.usedFrames < 1 || !turn.track.Valid()) return;
  // The source size is the base size, which OwnSizePictures requires of each frame before making
  // anything.
  const MadePlan plan{turn.width, turn.height, true, turn, BaseMovieWidth(), BaseMovieHeight()};
  if (auto sample = movieindex::SampleShownAt(impl_->info.index, time))
    impl_->frames->PrepareMade(*sample, turn.usedFrames, plan);
}

MadePictures Movie::TakeOwnSizeFrames(int32_t time, int width, int height) {
  if (!impl_->HasVideo() || !impl_->frames) return {};
  auto sample = movieindex::SampleShownAt(impl_->info.index, time);
  return sample ? impl_->frames->TakeMade(*sample, width, height) : MadePictures{};
}

MadePictures Movie::OwnSizeFormsOf(const Picture& picture, int width, int height, const TrackForm& track) const {
  const auto& shown = picture.Data().Frame();
  // The picture must show a decoded frame at the base size; otherwise neither form could be cut
  // from it.
  if (!shown || !shown->frame || picture.Width() != BaseMovieWidth() || picture.Height() != BaseMovieHeight()) return {};
  OwnSizeTurn turn;
  turn.track = track;
  const MadePlan plan{width, height, true, turn, BaseMovieWidth(), BaseMovieHeight()};
  // The shared makers are used because this runs without a worker. The plan asks for both forms
  // directly, so the zero turn counts do not matter.
  return MakeWithSharedMakers(
      [&](PictureMakers& makers) { return OwnSizePictures(*shown->frame, plan, true, true, makers); });
}

bool Movie::DeeperFrames() const {
  if (!impl_->HasVideo() || !impl_->frames) return false;
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(impl_->frames->Format()));
  // True only for plain YUV formats whose first component is deeper than 8 bits.
  return descriptor && IsPlainYuv(impl_->frames->Format()) && descriptor->comp[0].depth > 8;
}

bool Movie::MakesFramesAhead() const { return impl_->HasVideo() && impl_->frames && impl_->frames->MakesAhead(); }

PicturePtr Movie::TakeScaledFrame(int32_t time, int width, int height) {
  if (!impl_->HasVideo() || !impl_->frames) return nullptr;
  auto sample = movieindex::SampleShownAt(impl_->info.index, time);
  return sample ? impl_->frames->TakeMade(*sample, width, height).plain : nullptr;
}

void Movie::FramesReadUpTo(int32_t time) {
  if (!impl_->HasVideo() || !impl_->frames) return;
  if (auto sample = movieindex::SampleShownAt(impl_->info.index, time)) impl_->frames->ReadUpTo(*sample);
}

// Nothing is decoded here; the frame is drawn at the next poll.
void Movie::SetTimeMBS(int32_t time) {
  impl_->time = time;
  impl_->drawDue = true;
}

int32_t Movie::TimeMBS() const { return impl_->time; }

int Movie::ShowMovieGWorldMBS(intptr_t gworldHandle) {
  // Binding needs a world alive now; the movie keeps its previous world when the handle is
  // unknown.
  if (!FindGWorld(gworldHandle)) return -1;
  impl_->world = gworldHandle;
  return 0;
}

void Movie::DrawPending() {
  if (!impl_->drawDue) return;
  // The due flag clears before the world is checked, so with no world this draw is dropped until
  // the next SetTimeMBS.
  impl_->drawDue = false;
  GWorldMBS* world = FindGWorld(impl_->world);
  Picture* surface = world ? world->Surface() : nullptr;
  if (!surface) return;
  std::size_t position = 0;
  const AVFrame* frame = impl_->FrameShownAt(impl_->time, &position);
  // FrameAgain lets the world decode this sample again later instead of holding on to it.
  if (frame) ShowFrameInWorld(*world, *frame, FrameAgain(impl_->frames, position));
  // Releases the decoded data so the reused buffer holds nothing between draws.
  av_frame_unref(impl_->shown.get());
}

PicturePtr Movie::MoviePictureFramesMBS(double time) {
  if (!impl_->HasVideo() || BaseMovieWidth() < 1 || BaseMovieHeight() < 1) return nullptr;
  // When no frame is shown, null goes to PictureFromFrame, as NewGWorld passes null for its empty
  // surface.
  PicturePtr picture = PictureFromFrame(impl_->FrameShownAt(time), BaseMovieWidth(), BaseMovieHeight());
  av_frame_unref(impl_->shown.get());
  return picture;
}

void Movie::LetGoOfFile() {
  impl_->file.reset();
  // The frames let go of the file too, so from then on every read opens the path.
  impl_->media.reset();  // made again, by path, when a track is next asked for
  if (impl_->frames) impl_->frames->LetGoOfFile();
}

void LetMoviesGoOfTheirFiles() {
  LiveMovies& live = TheLiveMovies();
  std::lock_guard lock(live.mutex);
  for (Movie* movie : live.movies) movie->LetGoOfFile();
}

// Draws each due movie in list order while holding the live-movie mutex.
void QuickTimePollMBS() {
  LiveMovies& live = TheLiveMovies();
  std::lock_guard lock(live.mutex);
  for (Movie* movie : live.movies) movie->DrawPending();
}

}  // namespace platform
