#pragma once
// The compression settings dialog (Qt), previewing a picture; used by QtDialogs.
#include "platform/media/movie_writer.h"
#include "platform/media/picture.h"

namespace platform {

// Modal; true with `settings` changed when the user confirmed.
bool ShowCompressionDialog(const Picture* preview, CompressionSettings& settings);

}  // namespace platform
