// Opening a file as a movie: the one FFmpeg reader, bounded in work and in memory.
#include "platform/media/movie_open.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/media/file_input.h"
#include "platform/media/frame_bytes.h"
#include "platform/media/movie.h"
#include "platform/media/movie_index.h"

namespace platform {
namespace {

// A real movie is read about once while it opens and is indexed, a few times where its tracks
// lie far apart; a file that makes the demuxer loop reads on, or takes steps without reading.
constexpr std::uint64_t kReadSlackBytes = std::uint64_t(256) << 20;
constexpr std::uint64_t kReadsPerFile = 32;
constexpr std::uint64_t kStepSlack = 1'000'000;
constexpr std::uint64_t kStepsPerFileByte = 4;
// No single allocation of FFmpeg's may be larger: a header claiming billions of samples makes
// a demuxer reserve gigabytes for them, while a real 8K frame needs a fraction of this.
constexpr std::size_t kLargestAllocation = std::size_t(512) << 20;

std::atomic<bool> overridden{false};
std::atomic<std::uint64_t> overrideBytes{0}, overrideSteps{0};

// The work left to one opening, and whether it ran out.
struct Budget {
  MovieReadLimits limits;
  std::uint64_t steps = 0;
  bool spent = false;
};

// The callback's own argument is the input, whose `opaque` holds the budget while the reader
// owns it: the input's I/O keeps a copy of the callback for as long as it lives. Every call is
// a step; the bytes are those read through whatever I/O context the input reads from.
int Interrupt(void* opaque) {
  const auto* input = static_cast<AVFormatContext*>(opaque);
  auto* budget = static_cast<Budget*>(input->opaque);
  if (!budget) return 0;
  const std::uint64_t bytes = input->pb ? std::uint64_t(std::max<int64_t>(input->pb->bytes_read, 0)) : 0;
  if (++budget->steps > budget->limits.steps || bytes > budget->limits.bytes) budget->spent = true;
  return budget->spent ? 1 : 0;
}

void BoundAllocations() {
  static std::once_flag once;
  std::call_once(once, [] { av_max_alloc(kLargestAllocation); });
}

// One set of decoder options for each stream, as FFmpeg's look at the streams takes them.
class StreamOptions {
public:
  explicit StreamOptions(unsigned streams) : options_(streams, nullptr) {}
  ~StreamOptions() {
    for (auto& option : options_) av_dict_free(&option);
  }
  StreamOptions(const StreamOptions&) = delete;
  StreamOptions& operator=(const StreamOptions&) = delete;
  void SetEach(const char* key, int64_t value) {
    for (auto& option : options_) av_dict_set_int(&option, key, value, 0);
  }
  AVDictionary** Get() { return options_.data(); }

private:
  std::vector<AVDictionary*> options_;
};

// FFmpeg's look at the streams decodes a frame or two: none larger than a movie may have, at
// 32-bit pixels, since the format is not known before.
int FindStreamInfoWithinLargestFrame(AVFormatContext& input) {
  StreamOptions options(input.nb_streams);
  options.SetEach("max_pixels", LargestFramePixels(-1));
  return avformat_find_stream_info(&input, options.Get());
}

// Whether the video's frame, at its declared size in its decoded format, fits the bound. A
// size still unknown after the look is that of a frame too large to decode there.
bool FrameFits(const AVFormatContext& input, const movieindex::MovieInfo& info) {
  if (info.videoStream < 0) return true;
  const AVCodecParameters& video = *input.streams[info.videoStream]->codecpar;
  return video.width > 0 && video.height > 0 && FitsLargestFrame(video.width, video.height, video.format);
}

MovieReadLimits LimitsFor(const std::filesystem::path& path) {
  if (overridden.load()) return {overrideBytes.load(), overrideSteps.load()};
  std::error_code error;
  std::uintmax_t bytes = std::filesystem::file_size(path, error);
  return MovieReadLimitsFor(error ? 0 : bytes);
}

}  // namespace

MovieReadLimits MovieReadLimitsFor(std::uintmax_t fileBytes) {
  return {kReadSlackBytes + kReadsPerFile * fileBytes, kStepSlack + kStepsPerFileByte * fileBytes};
}

MovieReadLimitsOverride::MovieReadLimitsOverride(MovieReadLimits limits) {
  overrideBytes = limits.bytes;
  overrideSteps = limits.steps;
  overridden = true;
}

MovieReadLimitsOverride::~MovieReadLimitsOverride() { overridden = false; }

namespace movieindex {

std::optional<OpenedInput> OpenAndReadInfo(const std::filesystem::path& path,
                                           const std::shared_ptr<const KeptFile>& file) {
  BoundAllocations();
  Budget budget{LimitsFor(path)};
  AVFormatContext* opened = avformat_alloc_context();
  if (!opened) return std::nullopt;
  opened->opaque = &budget;
  opened->interrupt_callback = {Interrupt, opened};
  OpenedInput result{OpenInput(opened, path, file), {}};
  if (!result.input) return std::nullopt;
  if (FindStreamInfoWithinLargestFrame(*opened) < 0 || opened->nb_streams == 0) return std::nullopt;
  result.info = ReadMovieInfo(opened);
  if (budget.spent || !FrameFits(*opened, result.info)) return std::nullopt;
  opened->opaque = nullptr;  // reads after the open are the player's and the renderer's
  return result;
}

}  // namespace movieindex

MoviePtr FolderItem::OpenAsMovie() { return Movie::Open(Path()); }

MoviePtr FolderItem::OpenAsMovieMBS() { return Movie::Open(Path()); }

}  // namespace platform
