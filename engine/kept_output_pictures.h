#pragma once
// Pictures of the clips' movies that a render scaled down to the output size (or made of frames
// drawn at their own size into it), kept by movie and sample time: a clip's next turn begins with
// the frames it faded out with (near the clip's end, with frames it showed before them), which
// then need no decoding or scaling again. A picture found is taken out, as a turn reads such a
// frame once more at most. Bounded per movie and in bytes (its bytes count in the movie layer's one budget): when the bytes run out, the oldest
// picture of the movie that keeps the most goes first (of two, the one used least recently), since
// clips take their turns in a round and the next clip's were kept longest ago. A kept picture is
// apart from the ones handed out (they share its pixels), so that the 32-bit pixels a reader makes
// of a handed-out one are not kept with it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/media/picture.h"

class KeptOutputPictures {
public:
  // What a kept picture was made from: the movie, the sample, and the clip's adjustments then.
  struct Key {
    const void* movie = nullptr;
    int32_t sampleTime = 0;
    int32_t brightness = 0;
    int32_t contrast = 0;
    double zoom[3] = {0, 0, 0};
    // Of a frame drawn at its own size: the part a crossfade draws, else the plain frame written.
    bool crossfadePart = false;
    bool operator==(const Key& other) const;
  };

  // Without `mostBytes`, bounded by half the movie layer's one budget, in which its bytes count.
  explicit KeptOutputPictures(std::size_t mostBytes = 0, std::size_t mostPerMovie = kMostPerMovie);
  ~KeptOutputPictures();
  KeptOutputPictures(const KeptOutputPictures&) = delete;
  KeptOutputPictures& operator=(const KeptOutputPictures&) = delete;

  platform::PicturePtr Find(const Key& key);  // taken out; none when not kept
  bool Has(const Key& key);
  // The caller keeps a picture it did not find: a key is kept once. One the clip's next turn is
  // known to show again counts only in bytes, not among the movie's most.
  void Keep(const Key& key, const platform::Picture& picture, bool shownAgain = false);
  std::size_t Bytes() const { return bytes_; }

  // A turn near its clip's end may start before its fade frames.
  static constexpr std::size_t kMostPerMovie = 16;

private:
  struct Kept {
    Key key;
    platform::PicturePtr picture;
    std::size_t bytes = 0;
    std::size_t besideFrames = 0;  // its 32-bit pixels, which the movie layer does not hold
    bool shownAgain = false;
  };
  struct MovieKept {
    const void* movie = nullptr;
    std::deque<Kept> pictures;  // in the order they were kept
    uint64_t lastUse = 0;
  };
  MovieKept* Of(const void* movie);
  static std::deque<Kept>::iterator Locate(MovieKept& movie, const Key& key);
  void Drop(MovieKept& movie, std::deque<Kept>::iterator kept);
  void DropOldest(MovieKept& movie);
  void DropOldestCounted(MovieKept& movie);  // of those counted among the movie's most
  void DropFromTheMost();
  std::size_t MostBytes() const;
  void Account() const;  // tells the movie layer what this keeps

  const std::size_t mostBytes_, mostPerMovie_;
  std::vector<MovieKept> movies_;
  std::size_t bytes_ = 0, besideFrames_ = 0;
  uint64_t clock_ = 0;
};
