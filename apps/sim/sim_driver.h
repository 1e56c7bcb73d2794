#pragma once
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/engine.h"
#include "apps/sim/sim_script.h"
#include "engine/input/touch_source.h"
#include "game/content/game_scene.h"

namespace sim {

struct SimOptions {
  std::string dataDir;                    // the player's data folder when empty
  std::uint64_t seed = 1;
  std::optional<engine::DateTime> clock;  // wall clock at start; the device's clock when unset
  // With `clock`: how far its local date stands ahead of UTC, in seconds (a
  // time zone; 0 reads the date as UTC).
  double utcOffset = 0.0;
  float dt = 1.0f / 60.0f;
  int screenWidth = 1080;
  int screenHeight = 1920;
  float pixelsPerPoint = 1.0f;  // the screen's density (a phone's device pixel ratio)
  bool skipOnboarding = false;
  // Ask for the throttled save after every frame (at most one save a minute),
  // as a player's front end does, so a killed process loses at most a minute.
  bool requestSaves = false;
};

// The wall clock of a headless run: it moves with the frames' real time and
// jumps when a script says so, so that runs repeat.
class SimClock : public engine::WallClock {
 public:
  explicit SimClock(engine::DateTime start) : SimClock(start, start) {}
  SimClock(engine::DateTime start, engine::DateTime startUtc) : start_(start), startUtc_(startUtc) {}
  // Held within years 1 to 9999.
  engine::DateTime Now() override;
  engine::DateTime UtcNow() override;
  // Moves the clock, unless that would leave years 1 to 9999 (then false and
  // nothing changes).
  bool Advance(double seconds);

 private:
  engine::DateTime start_;
  engine::DateTime startUtc_;
  double offset_ = 0.0;
};

// The real game, headless: fixed frames, scripted input, JSON state.
class Sim {
 public:
  Sim(SimOptions options, const content::GameSetup& setup);
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  // One frame of `dt` seconds (the front ends' frame), then the save request.
  void Frame(float dt);
  void Frames(std::int64_t count);
  void Wait(double seconds);  // whole frames covering that much game time
  void Pause();
  void Resume();
  void Quit();
  bool AdvanceClock(double seconds) { return clock_->Advance(seconds); }
  // One-finger input at screen pixels (origin bottom-left); each step is a frame.
  void Touch(engine::TouchEventKind kind, engine::Vec2 point);
  void Drag(engine::Vec2 from, engine::Vec2 to, int frames);
  // Taps what a player would touch for `target` (`site 0 unlock`, `truck` …),
  // first dragging the view along the farm when it is off screen. False with
  // the reason in `error` when there is no such thing to touch.
  bool Tap(const std::vector<std::string>& target, std::string& error);

  nlohmann::ordered_json State() const;

  // Runs a script, one command a line; writes a JSON line per `state`.
  // Returns the exit status: 0, or 2 after a bad line (named on `err`).
  int RunScript(std::istream& in, std::ostream& out, std::ostream& err, bool quitAtEnd = true);

  engine::Engine& GetEngine() { return *engine_; }
  const SimOptions& Options() const { return options_; }

 private:
  bool RunLine(const std::string& line, std::ostream& out, std::string& error);
  // Drags the view until the world point stands well inside the screen.
  bool ScrollTo(const engine::Vec3& world, std::string& error);
  // Frames until the camera target stops moving (a glide ends).
  void SettleCamera();

  SimOptions options_;
  SimClock* clock_ = nullptr;
  std::unique_ptr<engine::Engine> engine_;
  bool quit_ = false;
};

// What the tutorial's hand points at, as `tap` names it; empty when nothing.
std::string HandTargetName();

// The whole command line program; returns its exit status.
int SimMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace sim
