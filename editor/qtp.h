#pragma once
// The preview player: a movie player that remembers the clip it was last loaded with and moves
// that clip's file start.
#include "engine/folderitemand.h"
#include "platform/ui/controls.h"
#include "platform/core/folderitem.h"

class qtp : public platform::MoviePlayer {
public:
  folderitemandPtr ff;         // the clip last loaded; none until the first load
  bool isplaying = false;      // between the player's Play and Stop
  platform::MoviePtr moviep;   // the movie opened by the last load

  void Event_Stop() override;
  void Event_Play() override;
  // Opens the file as the player's movie, sizes the player's height to the movie's aspect,
  // stops and cues. None: nothing changes. A file that is no movie leaves the player empty
  // and its height as it was.
  void load(const platform::FolderItemPtr& f);
  // Stops, moves the clip's file start one frame length back (or on) and cues to it.
  void Prevframe();
  void Nextframe();
  void Playpause();
  // Stops and goes to the clip's file start (only stops without a clip), then repaints.
  void Cue();
  // Stores t as the clip's file start; t exactly 0 stores the player's position.
  void Set(double t);
  double framelen() const { return 0.08; }
  // Stops the player within 0.03 second of its movie's end.
  void Timer();
  // Remembers the clip in ff, then loads its file.
  void load(const folderitemandPtr& clip);
  // Position as a fraction of the duration; 0 without a movie or with a duration of 0.
  double Positionpercent() const;
  void PositionPercent(double p);
};
