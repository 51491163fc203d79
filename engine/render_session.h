#pragma once
// One render: the working values of Window1::Thisfunction from its set-up to the closing of
// the output movie. Everything runs on the event loop's thread; the layer below may decode and
// encode ahead on threads of its own.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/folderitemand.h"
#include "engine/kept_output_pictures.h"
#include "platform/core/folderitem.h"
#include "platform/media/movie.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture.h"

// Lets every movie of the render go of its file when the render ends, however it ends: the
// clips' files are held only while a render reads them.
struct ClipFilesHeldForRender {
  ClipFilesHeldForRender() = default;
  ~ClipFilesHeldForRender() { platform::LetMoviesGoOfTheirFiles(); }
  ClipFilesHeldForRender(const ClipFilesHeldForRender&) = delete;
  ClipFilesHeldForRender& operator=(const ClipFilesHeldForRender&) = delete;
};

class Window1;

class RenderSession {
public:
  explicit RenderSession(Window1& window);
  ~RenderSession();
  RenderSession(const RenderSession&) = delete;
  RenderSession& operator=(const RenderSession&) = delete;

  // Runs the render sequence; returns when the render ends or stops.
  void Run();

protected:  // the earlier renderer (earlier_renderer.h) shares the set-up and the closing
  // What the step loop hands the frame loop for one played step.
  struct Step {
    folderitemandPtr clip;
    platform::MoviePtr movie;
    folderitemandPtr outgoingClip;  // none before the first played step
    platform::MoviePtr outgoingMovie;
    int32_t sampleTime = 0;
    int32_t outgoingSampleTime = 0;
    int32_t stepFrames = 0;
    int32_t fadeInFrames = 0;
    double fadeFactor = 1;
  };

  void ShowStatus(const std::string& text);
  bool ReadPlayLengths();
  bool OutputSettingsUsable();
  bool CreateOutputMovie();
  bool CreateOutputTrack();
  bool HiddenModeSetup();
  void BuildClipTables();
  // Each clip's first track that qualifies; clips without one leave the clip list and tables.
  void KeepClipsWithTrack(const std::function<bool(const platform::QTTrackMBS&)>& qualifies);
  void MakeBuffers();
  // Where the step loop stands between two steps.
  struct LoopState {
    int32_t stepIndex = 0;
    int32_t playing = 0;
    int64_t skipCounter = 0;  // wide enough to pass twice the last clip index
    double carry = 0;
  };
  void StepLoop();
  std::optional<Step> PlanStep(LoopState& state, std::vector<double>& clipStarts, bool live);
  void PrepareNextSteps(const LoopState& state, const Step& playing);
  // A live plan counts the conversion's event passes; a look ahead makes none.
  double SolidClipCountingRate(bool live) const;
  static double ClipFrameRate(const platform::Movie& movie, bool live);
  void ShowProgress();
  double FieldFrameRate() const;
  void CloseOutput();
  void Finish();
  // Says in a message box what a failed write left on disk; false when nothing failed.
  bool ReportWriteFailure();

  // The frame loop of one step; ends early on the frame limit or a cancel.
  void PlayFrames(Step& step);
  // `nextTurn`: the step of the clip's next turn, when known.
  void PrepareFirstFrame(const Step& step, const Step* nextTurn = nullptr);
  // The step of `step`'s clip's next turn after the steps planned up to `state`, when it comes soon.
  std::optional<Step> PlanNextTurn(const Step& step, LoopState state, std::vector<double> clipStarts);
  std::deque<platform::PicturePtr> ReadFadeOutFirst(Step& step);
  // A picture larger than the output comes scaled into `scaleBuffer` (when given) and is kept.
  platform::PicturePtr ClipPicture(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime,
                                   bool& dropped, platform::Picture* scaleBuffer, bool crossfaded);
  platform::PicturePtr MovieFrame(folderitemand& clip, platform::Movie& movie, int32_t& sampleTime,
                                  platform::Picture* scaleBuffer, bool crossfaded);
  bool ScalesDown(int width, int height, const platform::Picture* buffer) const;
  bool ConvertedForOutput(const platform::Movie& movie) const;
  enum class MadeAhead { kNot, kScaled, kOwnSize };
  MadeAhead TurnsMadeAhead(const folderitemand& clip, const platform::Movie& movie,
                           const platform::Picture* buffer) const;
  int32_t FadeInFrames(const Step& step) const;
  void NoteShownAgain(const Step& step, const LoopState& state);
  bool ShownAgain(const platform::Movie& movie, int32_t sampleTime) const;  // by the clip's next turn
  void KeepForNextTurn(const folderitemand& clip, const platform::Movie& movie, int32_t sampleTime,
                       const platform::Picture& picture);
  // Keeps the forms asked for of a frame made at its own size.
  void KeepMade(const folderitemand& clip, const platform::Movie& movie, int32_t sampleTime,
                const platform::MadePictures& made, bool plain, bool part);
  platform::OwnSizeTurn OwnSizeTurnOf(const Step& step, int32_t left, int32_t first, const Step* nextTurn) const;
  static int32_t FadeOutFrames(const Step& step, int32_t most);
  const platform::Picture& ScaledForOutput(const platform::Picture& picture, platform::Picture* buffer);
  void WriteCrossfade(const platform::Picture& outgoing, const platform::Picture& incoming, double amount,
                      bool ownSize);
  void DrawOwedOverlay(const platform::Picture& outgoing);
  const platform::PicturePtr& Overlay();
  const platform::PicturePtr& IncomingKeep();
  // True when the step ends: the frame limit is passed, or writing failed (which ends the render).
  bool AddFrame(const platform::Picture& picture);

  Window1& w_;
  std::vector<double> playLengths_;
  std::vector<double> steps_;
  int32_t progressMark_ = 0;

  platform::FolderItemPtr outputFolder_;
  platform::FolderItemPtr outputFile_;
  platform::FolderItemPtr secondOutputName_;
  platform::EditableMoviePtr outputMovie_;
  std::unique_ptr<platform::QTPictureMovieTrackMBS> track_;
  platform::PicturePtr previewPicture_;
  int32_t outputWidth_ = 0;
  int32_t outputHeight_ = 0;
  double outputFrameRate_ = 0;
  bool hiddenMode_ = false;

  std::vector<double> clipDurations_;
  std::vector<double> clipStarts_;
  std::vector<platform::QTTrackPtr> clipTracks_;
  platform::PicturePtr currentScaleBuffer_;
  platform::PicturePtr previousScaleBuffer_;
  platform::PicturePtr composite_;
  platform::PicturePtr overlay_;
  // What the overlay holds after a crossfade mixed without it: drawn into it when next needed.
  platform::PicturePtr overlayOwed_;
  platform::PicturePtr incomingKeep_;  // holds a solid colour while the outgoing one is asked for
  KeptOutputPictures keptPictures_;
  // Of each clip drawn at its own size, the first sample its next turn shows, while it plays.
  std::map<const platform::Movie*, int32_t> shownAgainFrom_;
  platform::Graphics* compositeGraphics_ = nullptr;
  int32_t frameLimit_ = 0;
  int32_t framesWritten_ = 0;
  bool writeFailed_ = false;  // the first failed write ends the step and frame loops
  bool outputClosed_ = true;  // what closing the output movie answered
  double globalSpeed_ = 1;
  int32_t solidIndex_ = -1;  // the longest plain clip after clips without video were removed
};
