#pragma once
// The clip record: one per movie file in the clip list. It holds the clip's file and duration,
// the settings the user edits, the per-render working data, and the per-frame picture
// operations (brightness/contrast/zoom and the shared solid-colour picture).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "platform/media/picture.h"

class folderitemand;
using folderitemandPtr = std::shared_ptr<folderitemand>;

class folderitemand {
public:
  // Reads the duration of `file` as a movie; a file that is no movie (or is missing) gives 0.
  // Throws platform::NilObjectException for a none file. The movie is not kept.
  explicit folderitemand(platform::FolderItemPtr file);

  void Durationin(double d);  // sets duration and duration_hypo

  // Module1::solidcolorquicker at w x h, refilled with solidColor_bath: the same picture for
  // every clip while the size stays, so it is valid only until the next call by any clip.
  platform::PicturePtr getsolidcolor(int32_t w, int32_t h);

  std::string name() const;              // the file's name
  double gettingtheref(int32_t i) const;  // gettingthere(i) / 100; i is 0 or 1

  // Brightness, then contrast, then zoom, each giving a new picture; `pic` itself when none is
  // set. The input is never drawn into.
  platform::PicturePtr brightnesscontrastzoom(const platform::PicturePtr& pic) const;
  // The zoomed picture (a new one), or `pic` itself without a zoom.
  platform::PicturePtr zoominp(const platform::PicturePtr& pic) const;
  bool iszoom() const;  // zoomv > 0 and not 100 (false for NaN)

  double duration = 0;       // seconds
  double duration_hypo = 0;  // seconds; a solid-colour clip's gets the longest clip's at render
  platform::FolderItemPtr f;
  bool hasSolidColorNo = false;  // True: the clip's frames are replaced by solidColor_bath
  platform::Color solidColor_bath{};
  std::array<double, 2> gettingthere{0, 0};  // percent; 0 means blank
  bool incrementwithothermov = false;
  double startTime = 0;  // seconds
  platform::GWorldPtr gw;
  int32_t timestep = 0;
  double frameduration = 0;  // movie time units per frame
  int32_t brightness = 0;    // -100..100
  int32_t contrast = 0;      // -100..100
  double zoomv = 0;          // percent; 0 and 100 mean none, below 100 acts as 100
  double zoomx = 50;         // percent; 0 left edge, 50 centred, 100 right edge; not clamped
  double zoomy = 50;         // percent; 0 top edge, 50 centred, 100 bottom edge; not clamped
};

// The source rectangle a zoom draws into the whole W x H frame, in whole pixels.
struct ZoomRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ZoomRect&) const = default;
};
ZoomRect ZoomSourceRect(int32_t width, int32_t height, double zoomv, double zoomx, double zoomy);
