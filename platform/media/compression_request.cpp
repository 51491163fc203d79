/*
 * Keeps one process-wide request in a function-local static: asking calls it, and an empty request
 * answers false without asking.
 */
#include "platform/media/compression_request.h"

#include <utility>

namespace platform {

namespace {

CompressionSettingsRequest& Installed() {
  static CompressionSettingsRequest request;
  return request;
}

}  // namespace

bool RequestCompressionSettings(const Picture* preview, CompressionSettings& settings) {
  const CompressionSettingsRequest& request = Installed();
  return request && request(preview, settings);
}

CompressionSettingsRequest SetCompressionSettingsRequest(CompressionSettingsRequest request) {
  // Swapping leaves the old request in the parameter, which is then returned.
  std::swap(Installed(), request);
  return request;
}

}  // namespace platform
