/*
 * Holds the pictures made ahead for one movie, in a deque kept in ascending sample order and
 * guarded by a mutex and a condition variable. A worker wraps its run in a Making: it marks the
 * range of positions still to come, and each Made moves that range's start on, stores the pictures
 * and wakes readers. Take waits only while its position lies inside that unmade range, then takes
 * the entry and drops every earlier one. The free functions make the pictures a MadePlan asks for,
 * and a process-wide set of makers serves callers that have no worker.
 */
#include "platform/media/made_frames.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "platform/media/frame_budget.h"

namespace platform {
namespace {

// While set, MadeFramePictures throws std::bad_alloc before it makes anything.
std::atomic<bool> failMakingForTesting{false};

// The bytes held by every MadeFrames together: Made adds each stored entry's bytes and EraseBefore
// subtracts them, so the sum returns to 0 once all are taken or cleared.
std::atomic<std::size_t> allBytes{0};

}  // namespace

void FailMakingPicturesForTesting(bool on) { failMakingForTesting.store(on, std::memory_order_relaxed); }

std::size_t MadeFrames::AllBytes() { return allBytes.load(std::memory_order_relaxed); }

MadeFrames::~MadeFrames() { Clear(); }

// A linear scan. Made refuses to store past kMostPictures, so the deque never holds more than 64
// entries.
std::deque<MadeFrames::Entry>::iterator MadeFrames::Find(std::size_t position) {
  return std::find_if(pictures_.begin(), pictures_.end(), [position](const Entry& made) { return made.position == position; });
}

// Moves the pictures out into `dropped`, so they are released by the caller after it unlocks
// rather than under the mutex. Both byte counts fall by each entry's own numbers.
void MadeFrames::EraseBefore(std::deque<Entry>::iterator end, std::vector<MadePictures>& dropped) {
  for (auto it = pictures_.begin(); it != end; ++it) {
    allBytes.fetch_sub(it->bytes, std::memory_order_relaxed);
    AddMadeBytesBesideFrames(-std::ptrdiff_t(it->besideFrames));
    dropped.push_back(std::move(it->pictures));
  }
  pictures_.erase(pictures_.begin(), end);
}

MadePictures MadeFrames::Take(std::size_t position, int width, int height, const std::function<bool()>& givesUp,
                              std::chrono::steady_clock::duration check) {
  std::vector<MadePictures> dropped;  // released after the lock
  std::unique_lock lock(mutex_);
  // A read must wait only while a making is on and its position lies between makingNext_ and
  // makingEnd_. For a making of 10 to 20 whose makingNext_ is 13, Take(15) waits, while Take(12)
  // returns at once, with none if 12 was not stored.
  const auto ready = [&] {
    return !(making_ && position >= makingNext_ && position < makingEnd_) || Find(position) != pictures_.end();
  };
  // wait_for returns false when `check` runs out with the predicate still false. Giving up then
  // leaves every entry in place.
  while (!changed_.wait_for(lock, check, ready))
    if (givesUp()) return {};
  auto found = Find(position);
  if (found == pictures_.end()) return {};
  // Copied before EraseBefore moves the entry's pictures into `dropped`; the copy keeps them
  // alive.
  MadePictures made = found->pictures;
  // A read goes forward: the pictures before this one are skipped.
  EraseBefore(std::next(found), dropped);
  // A form made for another output size is dropped, while the nextDraws flags stay. Asked at 640 x
  // 360, a 1280 x 720 part comes back as none.
  for (PicturePtr* picture : {&made.plain, &made.part})
    if (*picture && ((*picture)->Width() != width || (*picture)->Height() != height)) picture->reset();
  return made;
}

bool MadeFrames::Has(std::size_t position) {
  std::lock_guard lock(mutex_);
  return Find(position) != pictures_.end();
}

bool MadeFrames::Holds() {
  std::lock_guard lock(mutex_);
  return !pictures_.empty();
}

void MadeFrames::Clear() {
  std::vector<MadePictures> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  EraseBefore(pictures_.end(), dropped);
}

MadeFrames::Making::Making(MadeFrames& frames, std::size_t first, std::size_t end) : frames_(frames) {
  std::lock_guard lock(frames_.mutex_);
  frames_.making_ = true;
  frames_.makingNext_ = first;
  frames_.makingEnd_ = end;
}

MadeFrames::Making::~Making() {
  {
    std::lock_guard lock(frames_.mutex_);
    frames_.making_ = false;
  }
  frames_.changed_.notify_all();
}

// makingNext_ moves past `position` even when nothing is stored, so a reader waiting for it wakes
// and gets none. `room` is judged before inserting: with 63 entries held the insert happens and
// true is returned, and the next call finds 64, stores nothing and returns false.
bool MadeFrames::Making::Made(std::size_t position, MadePictures made) {
  bool room = true;
  {
    std::lock_guard lock(frames_.mutex_);
    frames_.makingNext_ = position + 1;
    auto& pictures = frames_.pictures_;
    room = pictures.size() < kMostPictures;
    // Empty pictures, a position already held, or a full deque are counted as done without being
    // stored.
    if ((made.plain || made.part) && room && frames_.Find(position) == pictures.end()) {
      const std::size_t bytes = MadeBytes(made);
      const std::size_t beside = (made.plain ? PictureBytesBesideFrames(*made.plain) : 0) +
                                 (made.part ? PictureBytesBesideFrames(*made.part) : 0);
      allBytes.fetch_add(bytes, std::memory_order_relaxed);
      AddMadeBytesBesideFrames(std::ptrdiff_t(beside));
      auto after = std::find_if(pictures.begin(), pictures.end(), [position](const MadeFrames::Entry& made) {
        return made.position > position;
      });
      // Inserted before the first later position, which keeps the deque ascending even when
      // positions arrive out of order.
      pictures.insert(after, {position, std::move(made), bytes, beside});
    }
  }
  frames_.changed_.notify_all();
  return room;
}

namespace {

// The top-left part of the frame that lands in a picture of width x height, in 32-bit pixels of
// its own.
PicturePtr RegionPicture(const AVFrame& frame, int width, int height, RegionToRgb& region) {
  // The part is cut from the frame's top-left corner, so it cannot be larger than the frame.
  if (width > frame.width || height > frame.height) return nullptr;
  const QImage* pixels = region.Convert(frame, width, height);
  if (!pixels) return nullptr;
  // The copy crops to the top-left width x height and gives the picture pixels of its own, apart
  // from the converter's image.
  QImage part = pixels->copy(0, 0, width, height);
  return part.isNull() ? nullptr : PictureFromImage(part);
}

// The frame in the track's form, in a buffer of its own: the writer takes it as it is.
PicturePtr TrackFramePicture(const AVFrame& frame, const TrackForm& form, TrackFrameMaker& maker) {
  if (!form.Valid()) return nullptr;
  ff::Frame out = NewFrame(form.width, form.height, AVPixelFormat(form.pixelFormat));
  // None when the frame cannot be allocated, cannot be converted, or comes out in a form the
  // writer would not take unchanged.
  if (!out || !maker.FromFrame(frame, frame.width, frame.height, form, *out) || !TrackTakesAsItIs(*out, form))
    return nullptr;
  auto shown = std::make_shared<DecodedFrame>();
  shown->frame = std::move(out);
  auto data = std::make_unique<PictureData>();
  data->ShowFrame(std::move(shown), form.width, form.height);
  return std::make_shared<Picture>(std::move(data));
}

}  // namespace

std::size_t MadeBytes(const MadePictures& made) {
  return (made.plain ? PictureBytes(*made.plain) : 0) + (made.part ? PictureBytes(*made.part) : 0);
}

MadePictures OwnSizePictures(const AVFrame& frame, const MadePlan& plan, bool plain, bool part, PictureMakers& makers) {
  // A frame drawn at its own size is made only as the picture showing it draws it whole.
  if (RgbPicturesForTesting() || frame.width != plan.sourceWidth || frame.height != plan.sourceHeight) return {};
  MadePictures made;
  if (plain) made.plain = TrackFramePicture(frame, plan.turn.track, makers.track);
  if (part) made.part = RegionPicture(frame, plan.width, plan.height, makers.region);
  return made;
}

MadePictures MadeFramePictures(const AVFrame& frame, const MadePlan& plan, std::size_t index, PictureMakers& makers) {
  // This is the only place a test can make a making fail, and it fails as running out of memory
  // would.
  if (failMakingForTesting.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (RgbPicturesForTesting()) return {};
  // A scaled plan makes only the plain picture and leaves the nextDraws flags false.
  if (!plan.ownSize) return {ScaledFramePicture(frame, plan.width, plan.height, makers.scaler), nullptr};
  const auto at = int64_t(index);
  // With fadeIn 5, turn 25, used 30, nextFrom 20 and nextFadeIn 5: index 3 is made as a part; 10
  // as plain; 22 as plain plus a part, since it is 2 into the next turn's fade; 27 as a part plus
  // plain, since 7 is at least 5.
  MadePictures made = OwnSizePictures(frame, plan, plan.MakesPlain(at), plan.MakesPart(at), makers);
  made.nextDrawsPlain = plan.NextDrawsPlain(at);
  made.nextDrawsPart = plan.NextDrawsPart(at);
  return made;
}

namespace {

// The scaler is declared first, so it is constructed before `makers` binds a reference to it.
struct SharedMakers {
  CachedFrameScaler scaler;
  PictureMakers makers{scaler, {}, {}};
};

std::mutex sharedMakersMutex;
std::unique_ptr<SharedMakers> sharedMakers;

}  // namespace

// The lock is held while `make` runs, so callers take turns with the one set of makers. The set is
// created on the first call.
MadePictures MakeWithSharedMakers(const std::function<MadePictures(PictureMakers&)>& make) {
  std::lock_guard lock(sharedMakersMutex);
  if (!sharedMakers) sharedMakers = std::make_unique<SharedMakers>();
  return make(sharedMakers->makers);
}

// After this, the next MakeWithSharedMakers builds a fresh set.
void ReleaseIdlePictureMakers() {
  std::unique_ptr<SharedMakers> released;  // destroyed after the lock
  std::lock_guard lock(sharedMakersMutex);
  released = std::move(sharedMakers);
}

}  // namespace platform
