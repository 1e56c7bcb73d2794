#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/app/notices.h"
#include "engine/app/random.h"
#include "engine/app/screen.h"
#include "engine/nav/walker_system.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/time/date_time.h"
#include "engine/time/time.h"

namespace engine {

class TweenManager;
class TouchSource;
class EventSystem;
class Preferences;
class SaveStore;
class Clipboard;

struct EngineOptions {
  std::uint64_t seed = 1;
  std::unique_ptr<WallClock> wallClock;  // the device clock when null
  std::string dataDir;                   // where saves and preferences live; none when empty
};

// The running application: owns the scene and every engine service, and runs
// the frame. One engine is current at a time; game code reaches its services
// through static accessors (Time, Clock, Random, Log …).
class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  Scene& GetScene() { return *scene_; }
  RoutineScheduler& Routines() { return routines_; }
  WalkerSystem& Walkers() { return walkers_; }
  TweenManager& Tweens() { return *tweens_; }
  TouchSource& Touch() { return *touch_; }
  EventSystem& Events() { return *events_; }
  Preferences& Prefs() { return *prefs_; }
  SaveStore& Saves() { return *saves_; }
  // Writes the preferences when they changed, unless this run writes nothing
  // in the data folder (another game holds it). `durable` flushes the file
  // and the folder; without it the file is renamed into place unflushed (a
  // save's own folder flush, or the next one, makes it durable).
  bool FlushPreferences(bool durable = true);
  NoticeBoard& Notices() { return notices_; }
  // The system clipboard; in memory until the front end sets its own.
  Clipboard& GetClipboard() { return *clipboard_; }
  void SetClipboard(std::unique_ptr<Clipboard> clipboard);
  WallClock& WallClockSource() { return *wallClock_; }
  void SetWallClock(std::unique_ptr<WallClock> clock);
  RandomSource& Rng() { return rng_; }
  TimeState& TimeData() { return time_; }
  ApplicationState& AppState() { return app_; }
  ScreenState& ScreenData() { return screen_; }
  const std::string& DataDir() const { return dataDir_; }

  // One frame of `dt` real seconds, in the documented order: touches, starts,
  // updates, walking agents and their arrivals, routines, tweens, late
  // updates, destroys.
  void Frame(float dt);

  // The application goes to the background (true) or comes back (false).
  void Pause(bool paused);
  // The application quits: components hear it, preferences are written.
  void Quit();

  // Called by the scene before it frees destroyed objects.
  void OnObjectsDestroying();

 private:
  TimeState time_;
  ApplicationState app_;
  ScreenState screen_;
  RandomSource rng_;
  std::string dataDir_;
  NoticeBoard notices_;
  std::unique_ptr<WallClock> wallClock_;
  std::unique_ptr<Preferences> prefs_;
  std::unique_ptr<SaveStore> saves_;
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<TouchSource> touch_;
  std::unique_ptr<EventSystem> events_;
  RoutineScheduler routines_;
  WalkerSystem walkers_{routines_};
  std::unique_ptr<Scene> scene_;  // last: destroyed first, while services live
  Engine* previous_ = nullptr;
};

}  // namespace engine
