#pragma once
// A picture put into its track's form, as the writer's thread encodes it; a worker making a
// clip's turn ahead does the same with the same code, so that the samples are the same.
// Platform-internal.
#include <QImage>

#include "platform/media/ffmpeg_util.h"
#include "platform/media/frame_scaler.h"
#include "platform/media/track_form.h"

namespace platform {

class TrackFrameMaker {
public:
  // `out`, of the form's size and format, gets a picture of width x height showing `frame`: a
  // whole YUV frame whose colours read as the encoder's is scaled straight into its planes, any
  // other is converted to 32-bit pixels first.
  bool FromFrame(const AVFrame& frame, int width, int height, const TrackForm& form, AVFrame& out);
  // `out` gets the 32-bit picture scaled to the form.
  bool FromRgb(const QImage& image, const TrackForm& form, AVFrame& out);

private:
  CachedFrameScaler frameScaler_;
  ff::Scaler rgbScaler_;
  QImage converted_;  // one buffer from frame to frame: a fresh 4K picture costs more in page faults than its conversion
};

// Whether the track's encoder takes the frame's samples as they are: its size and format, and
// colours that read as converting its 32-bit picture writes them.
bool TrackTakesAsItIs(const AVFrame& frame, const TrackForm& form);
// Whether FromFrame scales the frame, shown whole, straight into the form's planes.
bool TrackScalesStraight(const AVFrame& frame, const TrackForm& form);

}  // namespace platform
