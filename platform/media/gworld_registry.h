#pragma once
// Platform-internal: the live off-screen worlds by handle.
#include <cstdint>

namespace platform {

class GWorldMBS;

// The world of that handle while it lives; none for 0, an unknown or a destroyed world's handle.
// Only for the thread that owns the worlds (the event loop's).
GWorldMBS* FindGWorld(intptr_t handle);

}  // namespace platform
