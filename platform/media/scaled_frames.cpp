/*
 * Holds pictures a worker makes ahead in a deque sorted by position, behind one mutex, with a
 * condition variable that wakes readers each time an entry is added or a making ends. A worker
 * opens a Making over a range and reports each sample through Made; Take waits while its position
 * is still ahead in that range, then removes the found picture with every one before it. A count
 * shared by all instances rises as entries are added and falls as they are erased.
 */
#include "platform/media/scaled_frames.h"

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

std::atomic<std::size_t> allBytes{0};

}  // namespace

std::size_t ScaledFrames::AllBytes() { return allBytes.load(std::memory_order_relaxed); }

ScaledFrames::~ScaledFrames() { Clear(); }

std::deque<ScaledFrames::Entry>::iterator ScaledFrames::Find(std::size_t position) {
  return std::find_if(pictures_.begin(), pictures_.end(), [position](const Entry& made) { return made.position == position; });
}

void ScaledFrames::EraseBefore(std::deque<Entry>::iterator end, std::vector<PicturePtr>& dropped) {
  for (auto it = pictures_.begin(); it != end; ++it) {
    allBytes.fetch_sub(it->bytes, std::memory_order_relaxed);
    dropped.push_back(std::move(it->picture));
  }
  pictures_.erase(pictures_.begin(), end);
}

PicturePtr ScaledFrames::Take(std::size_t position, int width, int height) {
  std::vector<PicturePtr> dropped;  // released after the lock
  std::unique_lock lock(mutex_);
  // Waits only while its position is still to come in the making; e.g. making 10 to 20 with
  // makingNext_ at 13, a read of 15 waits and a read of 12 does not.
  changed_.wait(lock, [&] {
    return !(making_ && position >= makingNext_ && position < makingEnd_) || Find(position) != pictures_.end();
  });
  auto found = Find(position);
  if (found == pictures_.end()) return nullptr;
  PicturePtr picture = found->picture;
  // A read goes forward: the pictures before this one are skipped.
  EraseBefore(std::next(found), dropped);
  // The entry is already erased, so a picture of the wrong size is used up and the caller gets
  // none.
  if (!picture || picture->Width() != width || picture->Height() != height) return nullptr;
  return picture;
}

bool ScaledFrames::Has(std::size_t position) {
  std::lock_guard lock(mutex_);
  return Find(position) != pictures_.end();
}

bool ScaledFrames::Holds() {
  std::lock_guard lock(mutex_);
  return !pictures_.empty();
}

void ScaledFrames::Clear() {
  std::vector<PicturePtr> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  EraseBefore(pictures_.end(), dropped);
}

ScaledFrames::Making::Making(ScaledFrames& frames, std::size_t first, std::size_t end) : frames_(frames) {
  std::lock_guard lock(frames_.mutex_);
  frames_.making_ = true;
  frames_.makingNext_ = first;
  frames_.makingEnd_ = end;
}

ScaledFrames::Making::~Making() {
  {
    std::lock_guard lock(frames_.mutex_);
    frames_.making_ = false;
  }
  // Waiting readers wake, find no making, and return none for positions never made.
  frames_.changed_.notify_all();
}

bool ScaledFrames::Making::Made(std::size_t position, PicturePtr picture) {
  bool room = true;
  {
    std::lock_guard lock(frames_.mutex_);
    // Advances even for a null picture, so reads of that position stop waiting.
    frames_.makingNext_ = position + 1;
    auto& pictures = frames_.pictures_;
    // Measured before inserting: at kMostPictures entries further pictures are dropped and Made
    // returns false.
    room = pictures.size() < kMostPictures;
    if (picture && room && frames_.Find(position) == pictures.end()) {
      const std::size_t bytes = PictureBytes(*picture);
      allBytes.fetch_add(bytes, std::memory_order_relaxed);
      auto after = std::find_if(pictures.begin(), pictures.end(), [position](const ScaledFrames::Entry& made) {
        return made.position > position;
      });
      pictures.insert(after, {position, std::move(picture), bytes});
    }
  }
  frames_.changed_.notify_all();
  return room;
}

}  // namespace platform
