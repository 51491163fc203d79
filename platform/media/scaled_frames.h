#pragma once
// A movie's frames scaled to a render's output size ahead of the render's reads, by the workers
// that decode ahead: a clip waiting for its turn decodes and scales it while another clip plays,
// and holds its turn's frames at the output size instead of at its own. Taken in order, each
// once. Platform-internal.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/media/picture.h"
#include "platform/media/picture_frame.h"

namespace platform {

class ScaledFrames {
public:
  ScaledFrames() = default;
  ~ScaledFrames();
  ScaledFrames(const ScaledFrames&) = delete;
  ScaledFrames& operator=(const ScaledFrames&) = delete;

  // The picture of sample `position` at width x height, taken out with every picture before it;
  // waits while a worker is about to make it. None when it is not made.
  PicturePtr Take(std::size_t position, int width, int height);
  bool Has(std::size_t position);
  bool Holds();  // any picture
  void Clear();
  // What the pictures of every movie hold together.
  static std::size_t AllBytes();

  // A worker's making of the samples from `first` to before `end`, in order; from its start to
  // its end a read of one of them waits for it.
  class Making {
  public:
    Making(ScaledFrames& frames, std::size_t first, std::size_t end);
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    // Sample `position` is made (`picture`), or needs no making (none); false when no more fit.
    bool Made(std::size_t position, PicturePtr picture);

  private:
    ScaledFrames& frames_;
  };

  // A one-second turn at 25 fps with its fade and the frames on to a keyframe two seconds on; a
  // longer turn reads the rest as usual.
  static constexpr std::size_t kMostPictures = 64;

private:
  struct Entry {
    std::size_t position = 0;
    PicturePtr picture;
    std::size_t bytes = 0;
  };
  std::deque<Entry>::iterator Find(std::size_t position);
  void EraseBefore(std::deque<Entry>::iterator end, std::vector<PicturePtr>& dropped);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> pictures_;  // by position, ascending
  bool making_ = false;
  std::size_t makingNext_ = 0, makingEnd_ = 0;
};

// The frame scaled to width x height as ScaleInto scales a picture showing it, in a new picture
// with buffers of its own; none when that takes the 32-bit path.
PicturePtr ScaledFramePicture(const AVFrame& frame, int width, int height, CachedFrameScaler& scaler);

}  // namespace platform
