// The movie player: a frame view that plays in real time from a timer.
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/ui/controls.h"
#include "platform/ui/controls_qt.h"
#include "platform/media/movie.h"
#include "platform/media/picture_qt.h"

namespace platform {

namespace {

// The black fill comes first, so a player with no frame to draw shows black.
class PlayerWidget : public QWidget {
public:
  std::function<void(QPainter&)> paint;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (paint) paint(painter);
  }
};

// The index of the sample shown at `seconds`: the last one starting at or before it.
long SampleAt(const Movie& movie, double seconds) {
  // Seconds become movie time, and upper_bound finds the first sample starting later. With sample
  // times {0, 100, 200} and a time scale of 100, 1.5 s is 150; the first later sample is index 2,
  // so sample 1 is shown. A time before the first sample still gives 0.
  const std::vector<int32_t>& times = movie.SampleTimes();
  if (times.empty()) return -1;
  const double movieTime = seconds * movie.TimeScaleMBS();
  auto after = std::upper_bound(times.begin(), times.end(), movieTime,
                                [](double t, int32_t sample) { return t < double(sample); });
  return after == times.begin() ? 0 : long(after - times.begin()) - 1;
}

}  // namespace

struct MoviePlayerState {
  QTimer ticker;
  QElapsedTimer clock;    // runs while playing, from the moment playback (re)started
  double position = 0;    // seconds; while playing, the position when the clock started
  bool playing = false;
  long sampleShown = -1;  // index of the sample in `frame`; -1 for none
  PicturePtr frame;
  uint64_t framesShown = 0;
};

MoviePlayer::MoviePlayer()
    : RectControl(std::make_unique<ControlImpl>(new PlayerWidget)), state_(std::make_unique<MoviePlayerState>()) {
  auto& widget = static_cast<PlayerWidget&>(*WidgetOf(*this));
  widget.setFocusPolicy(Qt::NoFocus);
  // Painting calls FrameShown, so a frame may be decoded during a paint; the frame is stretched
  // over the whole widget.
  widget.paint = [this](QPainter& painter) {
    PicturePtr picture = FrameShown();
    if (picture) painter.drawImage(WidgetOf(*this)->rect(), ImageOf(*picture));
  };
  state_->ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&state_->ticker, &QTimer::timeout, &state_->ticker,
                   [this] { RunEventHandler([this] { Tick(); }); });
}

MoviePlayer::~MoviePlayer() {
  state_->ticker.stop();
  if (QWidget* widget = WidgetOf(*this)) static_cast<PlayerWidget*>(widget)->paint = nullptr;
}

void MoviePlayer::SetMovie(MoviePtr movie) {
  // Stop runs while the old movie is still set, so the frozen position and the Stop event belong
  // to it.
  Stop();
  movie_ = std::move(movie);
  state_->position = 0;
  state_->sampleShown = -1;
  state_->frame = nullptr;
  WidgetOf(*this)->update();
}

double MoviePlayer::Duration() const {
  if (!movie_) return 0;
  const double duration = movie_->DurationMBS();
  return std::isfinite(duration) && duration > 0 ? duration : 0;
}

double MoviePlayer::Position() const {
  if (!state_->playing) return state_->position;
  // While playing, the position is derived rather than stored: the start position plus the clock's
  // elapsed time, never past Duration.
  return std::min(state_->position + double(state_->clock.nsecsElapsed()) / 1e9, Duration());
}

void MoviePlayer::SetPosition(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  state_->position = std::clamp(seconds, 0.0, Duration());
  // Restarting the clock makes the new position the base that elapsed time counts from.
  if (state_->playing) state_->clock.restart();
  WidgetOf(*this)->update();
}

bool MoviePlayer::IsPlaying() const { return state_->playing; }

void MoviePlayer::Play() {
  if (!movie_ || state_->playing) return;
  state_->playing = true;
  state_->clock.start();
  // Twice per frame, so that timer jitter never skips a frame.
  const double rate = std::max(movie_->TimeScaleMBS() / 100.0, 1.0);
  // With a time scale of 600 the rate is 6 and the tick 83 ms; a scale of 100 or less gives rate
  // 1, whose 500 ms is capped to 100.
  state_->ticker.start(std::clamp(int(500.0 / rate), 5, 100));
  Event_Play();
}

void MoviePlayer::Stop() {
  if (!state_->playing) return;
  // The position is read before `playing` is cleared, because Position adds the clock's time only
  // while playing.
  state_->position = Position();
  state_->playing = false;
  state_->ticker.stop();
  WidgetOf(*this)->update();
  Event_Stop();
}

void MoviePlayer::Tick() {
  if (!state_->playing) return;
  // The end is tested before the frame is drawn, so the last frame is shown before playback stops.
  const bool atEnd = Position() >= Duration();
  ShowFrameAtPosition();
  if (atEnd) Stop();
}

void MoviePlayer::ShowFrameAtPosition() {
  if (FrameShown()) WidgetOf(*this)->update();
}

PicturePtr MoviePlayer::FrameShown() {
  if (!movie_) return nullptr;
  const double seconds = Position();
  const long sample = SampleAt(*movie_, seconds);
  if (sample < 0) return nullptr;
  // Decoding happens only when the sample index moves or no frame is held. If decoding fails, the
  // previous frame is returned and sampleShown stays as it was, so the next call tries again;
  // FramesShown counts only successful decodes.
  if (sample != state_->sampleShown || !state_->frame) {
    PicturePtr picture = movie_->MoviePictureFramesMBS(seconds * movie_->TimeScaleMBS());
    if (!picture) return state_->frame;
    state_->frame = std::move(picture);
    state_->sampleShown = sample;
    ++state_->framesShown;
  }
  return state_->frame;
}

uint64_t MoviePlayer::FramesShown() const { return state_->framesShown; }

void MoviePlayer::Event_Play() {
  if (PlayEvent) PlayEvent();
}

void MoviePlayer::Event_Stop() {
  if (StopEvent) StopEvent();
}

}  // namespace platform
