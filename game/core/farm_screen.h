#pragma once
#include "engine/event/event.h"

class Farm;

// The moments of entering and leaving a farm, raised by the game manager and answered by the
// screen interface (the cover, the money counter, the offline reward), so that the game manager
// includes nothing of the interface. The events belong to the game, not to one object: the
// interface subscribes when it is built, whichever of the two is built first.
struct FarmScreen {
  enum class Cover {
    AtOnce,         // a new game starts behind the cover
    FadeIn,         // the farm is left behind a cover that fades in
    LetTapsThrough, // the farm under it plays: taps reach it through the cover's last moments
    Lift,           // the cover fades out
  };

  // The farm is about to be left: then its tweens are killed and the cover fades in over it.
  static inline engine::Event<Farm*> FarmEnd;
  // A farm is loaded and placed, still under the cover.
  static inline engine::Event<Farm*> FarmBegin;
  static inline engine::Event<Cover> CoverStep;
  // The farm is on screen and plays: the offline reward checks what it earned while away.
  static inline engine::Event<Farm*> FarmShown;
  static inline engine::Event<double> MoneyShown;
  static inline engine::Event<bool> TapsEnabled;
};
