#pragma once
#include <string>

namespace engine {

// What the game can ask of and tell the application: its version, the frame
// rate it wants, and whether it has been asked to quit.
struct ApplicationState {
  std::string version = FIELDLINE_VERSION;
  int targetFrameRate = -1;
  int vSyncCount = 1;
  bool paused = false;
  bool quitRequested = false;
  // The saved game was replaced (an import): the front end starts the game
  // afresh on it.
  bool reloadRequested = false;
};

class Application {
 public:
  static const std::string& Version();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static int VSyncCount();
  static void SetVSyncCount(int count);
  static bool IsPaused();
};

}  // namespace engine
