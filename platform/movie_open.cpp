// Opening a file as a movie: the one FFmpeg reader, bounded in time and in memory.
#include "platform/movie_open.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

#include "platform/file_input.h"
#include "platform/folderitem.h"
#include "platform/movie.h"
#include "platform/movie_index.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kBaseAllowance{5000};
constexpr std::uintmax_t kBytesPerExtraSecond = std::uintmax_t(64) << 20;
// No single allocation of FFmpeg's may be larger: a header claiming billions of samples makes
// a demuxer reserve gigabytes for them, while a real 8K frame needs a fraction of this.
constexpr std::size_t kLargestAllocation = std::size_t(512) << 20;

std::atomic<int64_t> overrideMilliseconds{-1};

// Gives up once its time has passed, and remembers that it did.
struct Deadline {
  Clock::time_point until;
  bool fired = false;
};

// The callback's own argument is the input, whose `opaque` holds the deadline while the
// reader owns it: the input's I/O keeps a copy of the callback for as long as it lives.
int Interrupt(void* opaque) {
  auto* deadline = static_cast<Deadline*>(static_cast<AVFormatContext*>(opaque)->opaque);
  if (!deadline || Clock::now() < deadline->until) return 0;
  deadline->fired = true;
  return 1;
}

void BoundAllocations() {
  static std::once_flag once;
  std::call_once(once, [] { av_max_alloc(kLargestAllocation); });
}

std::chrono::milliseconds AllowanceFor(const std::filesystem::path& path) {
  int64_t forced = overrideMilliseconds.load();
  if (forced >= 0) return std::chrono::milliseconds(forced);
  std::error_code error;
  std::uintmax_t bytes = std::filesystem::file_size(path, error);
  return MovieReadAllowance(error ? 0 : bytes);
}

}  // namespace

std::chrono::milliseconds MovieReadAllowance(std::uintmax_t fileBytes) {
  return kBaseAllowance + std::chrono::seconds(fileBytes / kBytesPerExtraSecond);
}

MovieReadAllowanceOverride::MovieReadAllowanceOverride(std::chrono::milliseconds allowance) {
  overrideMilliseconds = std::max<int64_t>(0, allowance.count());
}

MovieReadAllowanceOverride::~MovieReadAllowanceOverride() { overrideMilliseconds = -1; }

namespace movieindex {

std::optional<OpenedInput> OpenAndReadInfo(const std::filesystem::path& path,
                                           const std::shared_ptr<const KeptFile>& file) {
  BoundAllocations();
  Deadline deadline{Clock::now() + AllowanceFor(path)};
  AVFormatContext* opened = avformat_alloc_context();
  if (!opened) return std::nullopt;
  opened->opaque = &deadline;
  opened->interrupt_callback = {Interrupt, opened};
  OpenedInput result{OpenInput(opened, path, file), {}};
  if (!result.input) return std::nullopt;
  if (avformat_find_stream_info(opened, nullptr) < 0 || opened->nb_streams == 0) return std::nullopt;
  result.info = ReadMovieInfo(opened);
  if (deadline.fired) return std::nullopt;
  opened->opaque = nullptr;  // reads after the open have no deadline
  return result;
}

}  // namespace movieindex

MoviePtr FolderItem::OpenAsMovie() { return Movie::Open(Path()); }

MoviePtr FolderItem::OpenAsMovieMBS() { return Movie::Open(Path()); }

}  // namespace platform
