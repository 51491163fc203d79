#pragma once
// A clip rewritten as the H.264 or HEVC stream Kovrel's reader really decodes: on the way from
// the keyframe to the first frame shown, the pictures no other picture refers to are left out
// (the reader's decoder skips them), and from there every picture is kept. Decoding the rewritten
// stream with the ffmpeg CLI is then the cost of decoding exactly Kovrel's frames.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/render_support.h"

namespace benchrender {

// The presentation time of each packet of the movie's first video stream, in decoding order.
inline std::vector<long long> PacketTimes(const std::filesystem::path& movie) {
  const std::string command = "ffprobe -v quiet -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" +
                              movie.string() + "'";
  std::vector<long long> times;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return times;
  for (long long pts = 0; std::fscanf(pipe, "%lld", &pts) == 1;) times.push_back(pts);
  pclose(pipe);
  return times;
}

// Where each NAL unit of an Annex B stream starts (at its start code) and ends.
inline std::vector<std::pair<std::size_t, std::size_t>> NalUnits(const std::string& stream) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i + 3 < stream.size(); ++i)
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) starts.push_back(i), i += 2;
  std::vector<std::pair<std::size_t, std::size_t>> units;
  for (std::size_t n = 0; n < starts.size(); ++n)
    units.emplace_back(starts[n], n + 1 < starts.size() ? starts[n + 1] : stream.size());
  return units;
}

enum class Codec { H264, Hevc };

inline const char* CodecName(Codec codec) { return codec == Codec::Hevc ? "hevc" : "h264"; }

// What a NAL unit is, read from its header: a slice, the first slice of its picture, a picture no
// other picture refers to (H.264: nal_ref_idc 0; HEVC: the even types up to 14, the "_N" ones).
struct NalKind {
  bool slice = false, first = false, unreferenced = false;
};

inline NalKind ReadNal(const std::string& stream, std::size_t begin, std::size_t end, Codec codec) {
  NalKind kind;
  const std::size_t headerBytes = codec == Codec::Hevc ? 2 : 1;
  if (begin + 3 + headerBytes >= end) return kind;
  const auto header = static_cast<unsigned char>(stream[begin + 3]);
  const bool firstBit = static_cast<unsigned char>(stream[begin + 3 + headerBytes]) & 0x80;
  if (codec == Codec::Hevc) {
    const int type = (header >> 1) & 0x3f;
    kind.slice = type < 32;
    kind.unreferenced = type <= 14 && type % 2 == 0;
  } else {
    const int type = header & 0x1f;
    kind.slice = type == 1 || type == 5;
    kind.unreferenced = (header >> 5) == 0;
  }
  kind.first = kind.slice && firstBit;
  return kind;
}

// Writes the stream of `clip` that Kovrel decodes when it first shows frame `firstShown` (by
// frame number) and reads on to the end, having sought to the keyframe `keyframe` (the pictures
// before it are left out: in a closed GOP they all come before it); gives the pictures it holds,
// or -1 on failure.
inline int WriteDecodedStream(const std::filesystem::path& clip, int firstShown, const std::filesystem::path& out,
                              Codec codec = Codec::H264, int keyframe = 0) {
  const std::string name = CodecName(codec);
  const std::filesystem::path annexB = out.string() + ".all." + name;
  if (!RunChild({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-i", clip.string(), "-an", "-c:v", "copy",
                 "-bsf:v", name + "_mp4toannexb", "-f", name, annexB.string()})
           .ok)
    return -1;
  const std::vector<long long> times = PacketTimes(clip);
  std::vector<long long> order = times;
  std::sort(order.begin(), order.end());
  std::map<long long, int> frameNumber;
  for (std::size_t i = 0; i < order.size(); ++i) frameNumber.emplace(order[i], int(i));

  std::ifstream in(annexB, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream kept(out, std::ios::binary);
  int picture = -1, pictures = 0;
  for (const auto& [begin, end] : NalUnits(stream)) {
    const NalKind nal = ReadNal(stream, begin, end, codec);
    // A slice that starts at the picture's first block starts the next picture.
    if (nal.first) ++picture;
    if (nal.slice && (picture < 0 || picture >= int(times.size()))) return -1;
    const int number = nal.slice ? frameNumber[times[std::size_t(picture)]] : 0;
    if (nal.slice && number < keyframe) continue;
    if (nal.slice && number < firstShown && nal.unreferenced) continue;
    if (nal.first) ++pictures;
    kept.write(stream.data() + begin, std::streamsize(end - begin));
  }
  std::error_code ignored;
  std::filesystem::remove(annexB, ignored);
  return picture + 1 == int(times.size()) && kept ? pictures : -1;
}

}  // namespace benchrender
