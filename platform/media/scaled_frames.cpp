#include "platform/media/scaled_frames.h"

#include <algorithm>

namespace platform {

std::deque<std::pair<std::size_t, PicturePtr>>::iterator ScaledFrames::Find(std::size_t position) {
  return std::find_if(pictures_.begin(), pictures_.end(), [position](const auto& kept) { return kept.first == position; });
}

PicturePtr ScaledFrames::Take(std::size_t position, int width, int height) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return !(making_ && position >= makingNext_ && position < makingEnd_) || Find(position) != pictures_.end();
  });
  auto found = Find(position);
  if (found == pictures_.end()) return nullptr;
  PicturePtr picture = std::move(found->second);
  // A read goes forward: the pictures before this one are skipped.
  pictures_.erase(pictures_.begin(), std::next(found));
  if (!picture || picture->Width() != width || picture->Height() != height) return nullptr;
  return picture;
}

bool ScaledFrames::Has(std::size_t position) {
  std::lock_guard lock(mutex_);
  return Find(position) != pictures_.end();
}

void ScaledFrames::Clear() {
  std::deque<std::pair<std::size_t, PicturePtr>> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  dropped.swap(pictures_);
}

std::size_t ScaledFrames::Count() {
  std::lock_guard lock(mutex_);
  return pictures_.size();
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
  frames_.changed_.notify_all();
}

bool ScaledFrames::Making::Made(std::size_t position, PicturePtr picture) {
  bool room = true;
  {
    std::lock_guard lock(frames_.mutex_);
    frames_.makingNext_ = position + 1;
    auto& pictures = frames_.pictures_;
    room = pictures.size() < kMostPictures;
    if (picture && room && frames_.Find(position) == pictures.end()) {
      auto after = std::find_if(pictures.begin(), pictures.end(), [position](const auto& kept) { return kept.first > position; });
      pictures.insert(after, {position, std::move(picture)});
    }
  }
  frames_.changed_.notify_all();
  return room;
}

}  // namespace platform
