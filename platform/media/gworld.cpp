// Off-screen worlds and the registry that turns their handles back into worlds.
#include "platform/media/gworld_registry.h"

#include <map>
#include <mutex>

#include "platform/media/movie.h"
#include "platform/media/picture_frame.h"

namespace platform {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<intptr_t, GWorldMBS*> worlds;  // not owning: a world removes itself when it goes
  intptr_t nextHandle = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

GWorldMBS* FindGWorld(intptr_t handle) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.worlds.find(handle);
  return found == registry.worlds.end() ? nullptr : found->second;
}

GWorldMBS::GWorldMBS() = default;

GWorldMBS::~GWorldMBS() {
  if (handle_ == 0) return;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.worlds.erase(handle_);
}

bool GWorldMBS::NewGWorld(int width, int height, int depth) {
  if (depth != 32 && depth != 24) return false;
  // Black until a movie shows a frame in it; the pixels are made only if read before that.
  PicturePtr surface = PictureFromFrame(nullptr, width, height);
  if (!surface) return false;
  surface_ = std::move(surface);
  if (handle_ == 0) {
    // Handles are never reused, so the handle of a world that is gone stays unknown.
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    handle_ = registry.nextHandle++;
    registry.worlds[handle_] = this;
  }
  return true;
}

intptr_t GWorldMBS::Handle() const { return handle_; }

PicturePtr GWorldMBS::CopyPicture() { return surface_ ? surface_->Copy() : nullptr; }

}  // namespace platform
