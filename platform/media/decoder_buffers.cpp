#include "platform/media/decoder_buffers.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include "platform/media/frame_budget.h"

namespace platform {
namespace {

// Decoders may read up to 16 bytes past a plane and want rows aligned for their SIMD code.
constexpr std::size_t kPlaneSlack = 16 + 64;

// A block of its own pages, of the system's usual size: huge pages would fault a fresh plane in
// a few times instead of thousands, but each costs a 2 MB clear that can wait on the kernel to
// compact memory for it; a 10-bit 4K render spent 4-6 s of system time there, 2 s without.
// Every page of a plane is written, so all are mapped in at once: a fault for each cost a render
// into 3840x2160 half its system time.
uint8_t* MapBlock(std::size_t size) {
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
}

// Each buffer is a mapping of its own: a block given back goes straight to the system instead of
// leaving holes in the heap.
class BufferStore {
public:
  static BufferStore& Get() {
    static BufferStore* store = new BufferStore;  // decoder threads may outlive static destruction
    return *store;
  }

  AVBufferRef* Take(std::size_t size) {
    uint8_t* block = ReuseOrMakeRoom(size);
    if (!block) block = MapBlock(size);
    if (!block) return Forget(size);
    AVBufferRef* buffer =
        av_buffer_create(block, size, GiveBack, reinterpret_cast<void*>(static_cast<std::uintptr_t>(size)), 0);
    if (!buffer) {
      munmap(block, size);
      return Forget(size);
    }
    return buffer;
  }

  void Release() {
    std::vector<Block> released;
    {
      std::lock_guard lock(mutex_);
      released.swap(free_);
      freeBytes_ = 0;
    }
    for (const Block& block : released) munmap(block.data, block.size);
  }

  std::size_t InUse() {
    std::lock_guard lock(mutex_);
    return inUse_;
  }
  std::size_t Free() {
    std::lock_guard lock(mutex_);
    return freeBytes_;
  }

private:
  struct Block {
    uint8_t* data;
    std::size_t size;
  };

  // A free block of that size, counted in use; else none, with the free blocks that would push
  // the store past the budget unmapped, the oldest first.
  uint8_t* ReuseOrMakeRoom(std::size_t size) {
    std::vector<Block> unmapping;
    uint8_t* reused = nullptr;
    {
      std::lock_guard lock(mutex_);
      inUse_ += size;
      auto found = std::find_if(free_.rbegin(), free_.rend(), [size](const Block& b) { return b.size == size; });
      if (found != free_.rend()) {
        reused = found->data;
        freeBytes_ -= size;
        free_.erase(std::next(found).base());
      } else {
        while (!free_.empty() && inUse_ + freeBytes_ > Room()) {
          freeBytes_ -= free_.front().size;
          unmapping.push_back(free_.front());
          free_.erase(free_.begin());
        }
      }
    }
    for (const Block& block : unmapping) munmap(block.data, block.size);
    return reused;
  }

  AVBufferRef* Forget(std::size_t size) {
    std::lock_guard lock(mutex_);
    inUse_ -= size;
    return nullptr;
  }

  static void GiveBack(void* opaque, uint8_t* data) {
    Get().Keep(data, reinterpret_cast<std::uintptr_t>(opaque));
  }

  // A block back from its frames stays for reuse while everything fits the budget.
  void Keep(uint8_t* data, std::size_t size) {
    {
      std::lock_guard lock(mutex_);
      inUse_ -= size;
      if (inUse_ + freeBytes_ + size <= Room()) {
        free_.push_back({data, size});
        freeBytes_ += size;
        return;
      }
    }
    munmap(data, size);
  }

  // What the budget leaves the store, beside the pictures the layer holds outside it.
  static std::size_t Room() {
    const std::size_t budget = FrameBudget(), beside = BytesBesideFrames();
    return beside < budget ? budget - beside : 0;
  }

  std::mutex mutex_;
  std::vector<Block> free_;  // the oldest first
  std::size_t inUse_ = 0, freeBytes_ = 0;
};

// Row sizes for the frame, widened until every plane's rows meet the decoder's alignment.
bool AlignedLinesizes(AVCodecContext& codec, const AVFrame& frame, int linesizes[4], int& height) {
  int width = frame.width;
  height = frame.height;
  int align[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(&codec, &width, &height, align);
  for (int tries = 0; tries < 32; ++tries) {
    if (av_image_fill_linesizes(linesizes, AVPixelFormat(frame.format), width) < 0) return false;
    bool aligned = true;
    for (int i = 0; i < 4; ++i) aligned = aligned && (align[i] <= 0 || linesizes[i] % align[i] == 0);
    if (aligned) return true;
    width += width & ~(width - 1);
  }
  return false;
}

bool Shareable(const AVCodecContext& codec, const AVFrame& frame) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
  return codec.codec_type == AVMEDIA_TYPE_VIDEO && codec.codec && (codec.codec->capabilities & AV_CODEC_CAP_DR1) &&
         descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) &&
         frame.width > 0 && frame.height > 0;
}

int GetSharedBuffer(AVCodecContext* codec, AVFrame* frame, int flags) {
  if (!Shareable(*codec, *frame)) return avcodec_default_get_buffer2(codec, frame, flags);
  int linesizes[4] = {}, height = 0;
  if (!AlignedLinesizes(*codec, *frame, linesizes, height)) return avcodec_default_get_buffer2(codec, frame, flags);
  ptrdiff_t strides[4];
  for (int i = 0; i < 4; ++i) strides[i] = linesizes[i];
  std::size_t sizes[4] = {};
  if (av_image_fill_plane_sizes(sizes, AVPixelFormat(frame->format), height, strides) < 0)
    return avcodec_default_get_buffer2(codec, frame, flags);
  for (int i = 0; i < 4; ++i) {
    frame->data[i] = nullptr;
    frame->linesize[i] = 0;
    if (sizes[i] == 0) continue;
    frame->buf[i] = BufferStore::Get().Take(sizes[i] + kPlaneSlack);
    if (!frame->buf[i]) {
      av_frame_unref(frame);
      return AVERROR(ENOMEM);
    }
    frame->data[i] = frame->buf[i]->data;
    frame->linesize[i] = linesizes[i];
  }
  frame->extended_data = frame->data;
  return 0;
}

}  // namespace

void UseSharedDecoderBuffers(AVCodecContext& codec) { codec.get_buffer2 = GetSharedBuffer; }

AVBufferRef* TakeFrameBuffer(std::size_t size) { return BufferStore::Get().Take(size); }

void ReleaseSharedDecoderBuffers() { BufferStore::Get().Release(); }

std::size_t DecoderBufferBytesInUse() { return BufferStore::Get().InUse(); }

std::size_t DecoderBufferBytesFree() { return BufferStore::Get().Free(); }

}  // namespace platform
