#pragma once
// A movie's frames made ahead of the render's reads as the render draws them, by the workers that
// decode ahead: a clip waiting for its turn decodes it while another clip plays, and holds its
// turn's frames at the output size instead of at its own (scaled, or the part of a frame drawn at
// its own size that lands in the output). Taken in order, each once. Platform-internal.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/media/movie.h"
#include "platform/media/picture.h"
#include "platform/media/picture_frame.h"
#include "platform/media/track_form.h"
#include "platform/media/track_frames.h"

namespace platform {

// What a making makes of each of its samples, counted from its first: the frame scaled whole into
// the output as ScaleInto scales it; or, drawn at its own size, as its top-left part that lands in
// the output (a crossfade draws it so) and whole as the output's track takes it (a plain frame).
struct MadePlan {
  int width = 0, height = 0;  // the output's
  bool ownSize = false;       // else every sample is scaled
  OwnSizeTurn turn = {};      // at own size, how the turn and the clip's next one draw the samples
  int sourceWidth = 0, sourceHeight = 0;  // at own size, the pictures showing the frames

  // How the clip's next turn draws the sample, when it shows it.
  bool NextDrawsPlain(int64_t index) const {
    return ownSize && index >= turn.nextFrom && index - turn.nextFrom >= turn.nextFadeIn;
  }
  bool NextDrawsPart(int64_t index) const {
    return ownSize && index >= turn.nextFrom && index - turn.nextFrom < turn.nextFadeIn;
  }
  bool MakesPlain(int64_t index) const {
    return !ownSize || (index >= turn.fadeInFrames && index < turn.turnFrames) || NextDrawsPlain(index);
  }
  bool MakesPart(int64_t index) const {
    return ownSize && (index < turn.fadeInFrames || (index >= turn.turnFrames && index < turn.usedFrames) ||
                       NextDrawsPart(index));
  }
};

// A worker's tools for making pictures, kept through one making.
struct PictureMakers {
  CachedFrameScaler& scaler;
  RegionToRgb region;
  TrackFrameMaker track;
};

class MadeFrames {
public:
  MadeFrames() = default;
  ~MadeFrames();
  MadeFrames(const MadeFrames&) = delete;
  MadeFrames& operator=(const MadeFrames&) = delete;

  // The pictures of sample `position` at width x height, taken out with every one before it;
  // waits while a worker is about to make them, unless `givesUp` (asked every `check`). None
  // when they are not made.
  MadePictures Take(std::size_t position, int width, int height, const std::function<bool()>& givesUp,
                    std::chrono::steady_clock::duration check);
  bool Has(std::size_t position);
  bool Holds();  // any picture
  void Clear();
  // What the pictures of every movie hold together.
  static std::size_t AllBytes();

  // A worker's making of the samples from `first` to before `end`, in order; from its start to
  // its end a read of one of them waits for it.
  class Making {
  public:
    Making(MadeFrames& frames, std::size_t first, std::size_t end);
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    // Sample `position` is made (`pictures`), or needs no making (none); false when no more fit.
    bool Made(std::size_t position, MadePictures pictures);

  private:
    MadeFrames& frames_;
  };

  // A one-second turn at 25 fps with its fade and the frames on to a keyframe two seconds on; a
  // longer turn reads the rest as usual.
  static constexpr std::size_t kMostPictures = 64;

private:
  struct Entry {
    std::size_t position = 0;
    MadePictures pictures;
    std::size_t bytes = 0;
    std::size_t besideFrames = 0;  // of those, outside the layer's frame store
  };
  std::deque<Entry>::iterator Find(std::size_t position);
  void EraseBefore(std::deque<Entry>::iterator end, std::vector<MadePictures>& dropped);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> pictures_;  // by position, ascending
  bool making_ = false;
  std::size_t makingNext_ = 0, makingEnd_ = 0;
};

// Runs `make` with picture makers shared by the program's thread, kept from call to call (their
// buffers are as large as a frame) until ReleaseIdlePictureMakers gives them back.
MadePictures MakeWithSharedMakers(const std::function<MadePictures(PictureMakers&)>& make);
void ReleaseIdlePictureMakers();

// The frame scaled to width x height as ScaleInto scales a picture showing it, in a new picture
// with buffers of its own; none when that takes the 32-bit path.
PicturePtr ScaledFramePicture(const AVFrame& frame, int width, int height, CachedFrameScaler& scaler);
// What the pictures of a made frame hold.
std::size_t MadeBytes(const MadePictures& made);
// The frame drawn at its own size into the plan's output, made as its plain frame and its part as
// asked; none of a form that cannot be.
MadePictures OwnSizePictures(const AVFrame& frame, const MadePlan& plan, bool plain, bool part, PictureMakers& makers);
// The frame made as the plan makes the sample `index` of its making; none of a form that cannot be.
MadePictures MadeFramePictures(const AVFrame& frame, const MadePlan& plan, std::size_t index, PictureMakers& makers);

}  // namespace platform
