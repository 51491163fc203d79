#pragma once
// The preview player: a movie player that remembers the clip it was last loaded with.
#include "engine/folderitemand.h"
#include "platform/controls.h"
#include "platform/folderitem.h"

class qtp : public platform::MoviePlayer {
public:
  folderitemandPtr ff;         // the clip last loaded; none until the first load
  bool isplaying = false;      // between the player's Play and Stop
  platform::MoviePtr moviep;   // the movie opened by the last load

  // Opens the clip's movie file, remembers the clip in ff and cues to the clip's file start.
  void load(const folderitemandPtr& clip);
};
