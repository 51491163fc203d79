/*
 * Wraps the platform movie player so that it knows whether it is playing and can edit the file
 * start of the clip it was last loaded with. Event_Play and Event_Stop keep isplaying in step for
 * Playpause. The clip overload of load stores ff and opens its file, which stops and cues. Cue,
 * Set, Prevframe and Nextframe read or move ff->startTime, so they change no clip until a clip has
 * been loaded.
 */
#include "editor/qtp.h"

#include "platform/media/movie.h"
#include "platform/core/numbers.h"

// isplaying changes only here and in Event_Play, and Playpause picks Stop or Play from it.
void qtp::Event_Stop() {
  isplaying = false;
  platform::MoviePlayer::Event_Stop();
}

void qtp::Event_Play() {
  isplaying = true;
  platform::MoviePlayer::Event_Play();
}

void qtp::load(const platform::FolderItemPtr& f) {
  if (!f) return;
  moviep = f->OpenAsMovieMBS();
  SetMovie(moviep);
  // A file that is no movie, or a movie without a picture, has no aspect to size the player by.
  if (moviep && moviep->BaseMovieWidth() > 0 && moviep->BaseMovieHeight() > 0) {
    const double aspect = double(moviep->BaseMovieHeight()) / double(moviep->BaseMovieWidth());
    SetHeight(platform::DoubleToInt(aspect * Width()));
  }
  Stop();
  Cue();
}

void qtp::load(const folderitemandPtr& clip) {
  ff = clip;
  // A null clip still replaces ff with null and opens no file, so the file-start edits after it do
  // nothing.
  load(clip ? clip->f : nullptr);
}

void qtp::Cue() {
  Stop();
  if (ff) SetPosition(ff->startTime);
  Refresh(true);
}

void qtp::Playpause() {
  if (isplaying)
    Stop();
  else
    Play();
}

void qtp::Set(double t) {
  const double position = Position();
  // Example: Set(0) at position 12.4 stores 12.4, while Set(3.5) stores 3.5 whatever the position.
  if (ff) ff->startTime = t == 0 ? position : t;
}

void qtp::Prevframe() {
  Stop();
  if (!ff) return;
  // The step is 0.08 s whatever the movie's frame rate, and nothing bounds the result: going back
  // from 0.04 gives -0.04.
  ff->startTime -= framelen();
  Cue();
}

void qtp::Nextframe() {
  Stop();
  if (!ff) return;
  ff->startTime += framelen();
  Cue();
}

void qtp::Timer() {
  // Example: with a 10 s movie, any position of 9.97 or more stops it on the next Timer1 tick.
  if (Position() >= Duration() - 0.03) Stop();
}

double qtp::Positionpercent() const {
  const double duration = Duration();
  // Dividing only by a positive duration keeps NaN and infinity out of the timeline bar's value.
  if (!Movie() || duration <= 0) return 0;
  return Position() / duration;
}

// p is used as given; a drag on the timeline has already clamped it to 0..1.
void qtp::PositionPercent(double p) { SetPosition(p * Duration()); }
