// A large frame scaled by several threads gives exactly the pixels of one thread, into the
// output's planes and into a picture's 32-bit pixels, whatever its colours are tagged.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

extern "C" {
#include <libavutil/imgutils.h>
}

#include "platform/media/frame_scaler.h"
#include "platform/media/picture_frame.h"

namespace {

using platform::ff::Frame;

// Fills each plane's whole stride, padding included, from a generator seeded with 7, so the same
// arguments always give the same bytes. 10-bit samples keep only their low 10 bits, giving values
// from 0 to 1023.
Frame NoisyFrame(int width, int height, AVPixelFormat format, AVColorSpace colorspace, AVColorRange range) {
  Frame frame = platform::ff::MakeFrame();
  frame->width = width;
  frame->height = height;
  frame->format = format;
  frame->colorspace = colorspace;
  frame->color_range = range;
  EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  std::mt19937 noise(7);
  const bool deep = format == AV_PIX_FMT_YUV420P10LE;
  for (int plane = 0; plane < 3; ++plane) {
    // Chroma rows are half the height rounded up, which fits the 4:2:0 formats the cases use: 1441
    // rows give 721.
    const int rows = plane == 0 ? height : (height + 1) / 2;
    for (int y = 0; y < rows; ++y) {
      uint8_t* row = frame->data[plane] + std::ptrdiff_t(y) * frame->linesize[plane];
      // A linesize counts bytes and a 10-bit sample takes two, so the loop runs over half as many
      // samples as the row has bytes.
      for (int x = 0; x < frame->linesize[plane] / (deep ? 2 : 1); ++x) {
        if (deep) reinterpret_cast<uint16_t*>(row)[x] = uint16_t(noise() & 0x3ff);
        else row[x] = uint8_t(noise());
      }
    }
  }
  return frame;
}

// The buffers are left as allocated; the scaler under test overwrites every visible byte.
Frame EmptyFrame(int width, int height, AVPixelFormat format) {
  Frame frame = platform::ff::MakeFrame();
  frame->width = width;
  frame->height = height;
  frame->format = format;
  EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
  return frame;
}

// Only the visible bytes of each row are compared, because the two frames' strides and padding may
// differ. Size and format are read from `a` alone. For example, 1079 rows with a log2_chroma_h of
// 1 give 540 chroma rows, and 1280 samples of 10 bits give 2560 bytes in the first plane.
bool SamePixels(const AVFrame& a, const AVFrame& b) {
  const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(a.format));
  for (int plane = 0; plane < av_pix_fmt_count_planes(AVPixelFormat(a.format)); ++plane) {
    const int rows = plane == 0 ? a.height : AV_CEIL_RSHIFT(a.height, descriptor->log2_chroma_h);
    const int bytes = av_image_get_linesize(AVPixelFormat(a.format), a.width, plane);
    for (int y = 0; y < rows; ++y)
      if (std::memcmp(a.data[plane] + std::ptrdiff_t(y) * a.linesize[plane],
                      b.data[plane] + std::ptrdiff_t(y) * b.linesize[plane], std::size_t(bytes)) != 0)
        return false;
  }
  return true;
}

struct ScaleCase {
  const char* name;
  int width, height;
  AVPixelFormat format;
  int targetWidth, targetHeight;
};

class FrameScalerTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(FrameScalerTest, ThreadsGiveThePlanesOfOneThread) {
  const ScaleCase& c = GetParam();
  // The source is tagged unspecified and limited range, so both scalers start from the same
  // defaults.
  Frame source = NoisyFrame(c.width, c.height, c.format, AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG);
  platform::ScaleForm form{c.width, c.height, c.format, c.targetWidth, c.targetHeight, c.format, platform::kOutputScaling};
  platform::ff::Scaler threaded = platform::MakeFrameScaler(form);
  // Built by sws_getContext from the same sizes, formats and flags and nothing more, this context
  // scales on one thread and is the reference.
  platform::ff::Scaler single(sws_getContext(c.width, c.height, c.format, c.targetWidth, c.targetHeight, c.format,
                                             platform::kOutputScaling, nullptr, nullptr, nullptr));
  ASSERT_TRUE(threaded && single);
  Frame ours = EmptyFrame(c.targetWidth, c.targetHeight, c.format);
  Frame reference = EmptyFrame(c.targetWidth, c.targetHeight, c.format);
  ASSERT_TRUE(platform::ScaleFrame(*threaded, *source, *ours));
  // The whole source height goes in as one slice. sws_scale returns the number of rows it wrote,
  // so a result above 0 means it produced output.
  ASSERT_GT(sws_scale(single.get(), source->data, source->linesize, 0, c.height, reference->data, reference->linesize), 0);
  EXPECT_TRUE(SamePixels(*ours, *reference));
}

TEST_P(FrameScalerTest, ThreadsGiveThePictureOfOneThreadWithTaggedColours) {
  const ScaleCase& c = GetParam();
  // Two taggings are tried: BT.709 at full range, and unspecified at limited range.
  for (const auto& [colorspace, range] : {std::pair{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
                                          std::pair{AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_MPEG}}) {
    Frame source = NoisyFrame(c.width, c.height, c.format, colorspace, range);
    QImage ours(c.targetWidth, c.targetHeight, QImage::Format_RGB32);
    ASSERT_TRUE(platform::FrameToRgb(*source, ours));
    // The same conversion on one thread, as swscale sets it up unasked.
    platform::ff::Scaler single(sws_getContext(c.width, c.height, c.format, c.targetWidth, c.targetHeight,
                                               AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                                               nullptr, nullptr, nullptr));
    ASSERT_TRUE(single);
    // The source coefficients follow the tag, with a source range of 1 for full (JPEG) range. The
    // destination takes the default coefficients at full range. Brightness is 0, and contrast and
    // saturation are 1 << 16, which is 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(single.get(), sws_getCoefficients(colorspace), range == AVCOL_RANGE_JPEG ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    QImage reference(c.targetWidth, c.targetHeight, QImage::Format_RGB32);
    // Packed BGRA output needs only the first plane; the other pointers and strides stay null and
    // zero.
    uint8_t* planes[4] = {reference.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(reference.bytesPerLine()), 0, 0, 0};
    ASSERT_GT(sws_scale(single.get(), source->data, source->linesize, 0, c.height, planes, strides), 0);
    // QImage equality compares every pixel, so any single differing value fails the check.
    EXPECT_TRUE(ours == reference) << "colorspace " << colorspace;
  }
}

// Each case's name becomes the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameScalerTest,
                         ::testing::Values(ScaleCase{"FourK10BitInto720p", 3840, 2160, AV_PIX_FMT_YUV420P10LE, 1280, 720},
                                           ScaleCase{"OddLargeInto1080p", 2561, 1441, AV_PIX_FMT_YUV420P, 1919, 1079},
                                           ScaleCase{"FourKAtItsOwnSize", 3840, 2160, AV_PIX_FMT_YUV420P, 3840, 2160}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
