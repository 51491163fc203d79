#include "platform/media/picture_buffers.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// Enough for the pictures of a crossfade's two clips in flight between the event loop and the
// writer, at any size; the bytes bound keeps the largest ones from lingering in numbers.
constexpr std::size_t kBuffersKept = 8;
constexpr std::size_t kBytesKept = std::size_t(96) << 20;

struct FreeDeleter {
  void operator()(uchar* data) const { std::free(data); }
};
using Buffer = std::unique_ptr<uchar, FreeDeleter>;

class BufferShelf {
public:
  static BufferShelf& Get() {
    static BufferShelf* shelf = new BufferShelf;  // pictures may be dropped while the program exits
    return *shelf;
  }

  Buffer Take(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      for (auto kept = shelf_.begin(); kept != shelf_.end(); ++kept) {
        if (kept->bytes != bytes) continue;
        Buffer buffer = std::move(kept->data);
        keptBytes_ -= bytes;
        shelf_.erase(kept);
        return buffer;
      }
    }
    return Buffer(static_cast<uchar*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64)));
  }

  void Keep(uchar* data, std::size_t bytes) {
    Buffer buffer(data);
    std::lock_guard lock(mutex_);
    if (shelf_.size() >= kBuffersKept || keptBytes_ + bytes > kBytesKept) return;  // freed
    keptBytes_ += bytes;
    shelf_.push_back({std::move(buffer), bytes});
  }

private:
  struct Kept {
    Buffer data;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::vector<Kept> shelf_;
  std::size_t keptBytes_ = 0;
};

void GiveBack(void* info) {
  auto* kept = static_cast<std::pair<uchar*, std::size_t>*>(info);
  BufferShelf::Get().Keep(kept->first, kept->second);
  delete kept;
}

}  // namespace

QImage ReusedRgbImage(int width, int height) {
  if (width < 1 || height < 1) return QImage(width, height, QImage::Format_RGB32);
  const qsizetype stride = qsizetype(width) * 4;
  const std::size_t bytes = std::size_t(stride) * std::size_t(height);
  Buffer buffer = BufferShelf::Get().Take(bytes);
  if (!buffer) return QImage();
  auto info = std::make_unique<std::pair<uchar*, std::size_t>>(buffer.get(), bytes);
  QImage image(buffer.get(), width, height, stride, QImage::Format_RGB32, &GiveBack, info.get());
  if (image.isNull()) return QImage();
  buffer.release();  // the image gives it back when its last copy goes
  info.release();
  return image;
}

}  // namespace platform
