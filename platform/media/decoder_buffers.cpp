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

namespace platform {
namespace {

// Decoders may read up to 16 bytes past a plane and want rows aligned for their SIMD code.
constexpr std::size_t kPlaneSlack = 16 + 64;
// Plane sizes kept at once; more sizes (clips of many sizes) give back the least recently used.
constexpr std::size_t kPoolsKept = 12;

// Each buffer is a mapping of its own: a freed pool gives its memory straight back to the
// system instead of leaving 1 MB holes in the heap.
void FreeMapped(void* opaque, uint8_t* data) { munmap(data, reinterpret_cast<std::uintptr_t>(opaque)); }

AVBufferRef* AllocateMapped(void*, std::size_t size) {
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  AVBufferRef* buffer = av_buffer_create(static_cast<uint8_t*>(memory), size, FreeMapped,
                                         reinterpret_cast<void*>(static_cast<std::uintptr_t>(size)), 0);
  if (!buffer) munmap(memory, size);
  return buffer;
}

class SharedPools {
public:
  static SharedPools& Get() {
    static SharedPools* pools = new SharedPools;  // decoder threads may outlive static destruction
    return *pools;
  }

  AVBufferRef* Take(std::size_t size) {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(pools_.begin(), pools_.end(), [size](const Pool& p) { return p.size == size; });
    if (found == pools_.end()) {
      if (pools_.size() >= kPoolsKept) pools_.erase(pools_.begin());
      ff::BufferPool pool(av_buffer_pool_init2(size, nullptr, AllocateMapped, nullptr));
      if (!pool) return nullptr;
      pools_.push_back({size, std::move(pool)});
      found = pools_.end() - 1;
    } else {
      std::rotate(found, found + 1, pools_.end());  // most recently used last
      found = pools_.end() - 1;
    }
    return av_buffer_pool_get(found->pool.get());
  }

  void Release() {
    std::vector<Pool> released;
    std::lock_guard lock(mutex_);
    released.swap(pools_);
  }

private:
  struct Pool {
    std::size_t size;
    ff::BufferPool pool;
  };
  std::mutex mutex_;
  std::vector<Pool> pools_;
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
    frame->buf[i] = SharedPools::Get().Take(sizes[i] + kPlaneSlack);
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

void ReleaseSharedDecoderBuffers() { SharedPools::Get().Release(); }

}  // namespace platform
