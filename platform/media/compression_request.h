#pragma once
// How the writer asks the user for a track's compression settings without knowing who asks:
// the dialogs install the request when they are installed, so the movie side never needs them.
#include <functional>

namespace platform {

class Picture;
struct CompressionSettings;

// Asks with `preview` shown; true with `settings` changed when the user confirmed.
using CompressionSettingsRequest =
    std::function<bool(const Picture* preview, CompressionSettings& settings)>;

// Asks through the installed request; with none installed the request is cancelled.
bool RequestCompressionSettings(const Picture* preview, CompressionSettings& settings);
// Installs `request`, returning the previous one.
CompressionSettingsRequest SetCompressionSettingsRequest(CompressionSettingsRequest request);

}  // namespace platform
