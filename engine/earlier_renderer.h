#pragma once
// The earlier renderer (Window1::ThisfunctionOLD): the renderer's set-up and closing with a step
// loop of its own that takes one source sample per output frame, honours the hidden
// development controls, and ends with beeps and a fixed message.
#include <cstdint>

#include "engine/render_session.h"

// The loops are reachable from a subclass, so a test can run the step loop on tables it makes.
class EarlierRenderer : protected RenderSession {
public:
  explicit EarlierRenderer(Window1& window) : RenderSession(window) {}
  void Run();

protected:
  struct Played {
    folderitemandPtr clip;
    platform::MoviePtr movie;
    folderitemandPtr outgoingClip;
    platform::MoviePtr outgoingMovie;
    int32_t sampleTime = 0;
    int32_t outgoingSampleTime = 0;
    int32_t stepFrames = 0;
    double fadeFactor = 1;
  };

  bool SetUp();
  void BuildTracksOfOutputWidth();
  void StepLoop();
  double CountingTimeScale(const folderitemand& clip, const platform::Movie& movie) const;
  void InsertSegment(int32_t playing, double sampleStart, double stepLength, double insertionTime);
  void PlayFrames(Played& step);
  platform::PicturePtr Frame(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime, bool& dropped);
  bool WriteCrossfade(Played& step, platform::PicturePtr incoming, double amount, bool& dropped);
  bool WritePlain(const platform::Picture& incoming);
  bool Add(const platform::Picture& picture);  // true when the frame limit or a failed write ends the step
  int EffectIndex() const;
  void ColourEffect(platform::Picture& picture) const;

private:
  bool effects_ = false;
  platform::QTTrackPtr outputVideoTrack_;  // the hidden render mode's destination, found once
};
