#include "platform/media/colour_tags.h"

#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace platform {
namespace {

// The field's bytes as the integer they hold, without loading it as its enum.
template <class Tag>
int Stored(const Tag& tag) {
  static_assert(sizeof(Tag) == sizeof(int));
  int value = 0;
  std::memcpy(&value, &tag, sizeof(value));
  return value;
}

// Kept when FFmpeg names the value, else set to `unspecified`.
template <class Tag>
void KeepNamed(Tag& tag, int count, const char* (*name)(Tag), Tag unspecified) {
  const int value = Stored(tag);
  if (value < 0 || value >= count || !name(Tag(value))) tag = unspecified;
}

}  // namespace

void NameColourTags(AVFrame& frame) {
  KeepNamed(frame.colorspace, AVCOL_SPC_NB, av_color_space_name, AVCOL_SPC_UNSPECIFIED);
  KeepNamed(frame.color_range, AVCOL_RANGE_NB, av_color_range_name, AVCOL_RANGE_UNSPECIFIED);
  KeepNamed(frame.color_primaries, AVCOL_PRI_NB, av_color_primaries_name, AVCOL_PRI_UNSPECIFIED);
  KeepNamed(frame.color_trc, AVCOL_TRC_NB, av_color_transfer_name, AVCOL_TRC_UNSPECIFIED);
  KeepNamed(frame.chroma_location, AVCHROMA_LOC_NB, av_chroma_location_name, AVCHROMA_LOC_UNSPECIFIED);
}

}  // namespace platform
