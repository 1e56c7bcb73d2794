/*
 * Builds the services of a running game, drives them one frame at a time, and backs the static
 * accessors with the current engine's state. Frame advances the clocks first, then runs each
 * system in a fixed order, so they all work from the same times. Constructing an engine makes it
 * current and destroying it brings back the one before, so the accessors need a live engine.
 */
#include "engine/app/engine.h"

#include <cassert>
#include <cmath>

#include "engine/app/clipboard.h"
#include "engine/input/event_system.h"
#include "engine/input/touch_source.h"
#include "engine/storage/preferences.h"
#include "engine/storage/save_store.h"
#include "engine/tween/tween_manager.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

// dataDir_ is declared before prefs_ and saves_, so it is filled when they read it;
// options.dataDir has been moved from by then.
Engine::Engine(EngineOptions options)
    : rng_(options.seed),
      dataDir_(std::move(options.dataDir)),
      wallClock_(options.wallClock ? std::move(options.wallClock) : std::make_unique<SystemWallClock>()),
      prefs_(std::make_unique<Preferences>(dataDir_.empty() ? std::string() : dataDir_ + "/preferences.json")),
      saves_(std::make_unique<SaveStore>(dataDir_)),
      clipboard_(std::make_unique<MemoryClipboard>()),
      tweens_(std::make_unique<TweenManager>()),
      touch_(std::make_unique<TouchSource>()),
      events_(std::make_unique<EventSystem>(*this)),
      scene_(std::make_unique<Scene>(*this)),
      previous_(g_current) {
  routines_.SetGuest(&walkers_);
  // Set once the members exist: while they are being built, Current() still means the previous
  // engine, if there is one.
  g_current = this;
}

void Engine::SetClipboard(std::unique_ptr<Clipboard> clipboard) {
  // A null clipboard is ignored, so GetClipboard always has an object to return.
  if (clipboard) clipboard_ = std::move(clipboard);
}

// g_current is restored last, so code run by Clear can still use the static accessors. Nested
// engines must be destroyed in reverse order of construction.
Engine::~Engine() {
  // Objects go first: their OnDestroy may still reach the services.
  scene_->Clear();
  tweens_->KillAll(false);
  g_current = previous_;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::SetWallClock(std::unique_ptr<WallClock> clock) { wallClock_ = std::move(clock); }

void Engine::Frame(float dt) {
  time_.frameCount += 1;
  time_.unscaledDeltaTime = dt;
  // With dt 0.5 and timeScale 0.5 this gives 0.25: gameTime gains 0.25 s, realTime 0.5 s.
  time_.deltaTime = dt * time_.timeScale;
  time_.gameTime += static_cast<double>(time_.deltaTime);
  time_.realTime += static_cast<double>(dt);

  touch_->BeginFrame(time_.realTime);  // 1. touches fed since the last frame
  events_->Process();                  //    pointer events to the objects hit
  scene_->RunStarts();                 // 2.
  scene_->RunUpdates();                // 3.
  walkers_.Step(time_.deltaTime, time_.frameCount);  // 3b. every walking agent (arrivals in 4)
  routines_.Step(time_.gameTime, time_.realTime, time_.frameCount);  // 4. with the arrivals in turn
  tweens_->Update(time_.deltaTime, time_.unscaledDeltaTime);         // 5.
  scene_->RunLateUpdates();            // 6.
  scene_->RunDestroys();               // 7.
}

void Engine::Pause(bool paused) {
  // Repeating the same state does nothing. On a real change the flag is set before the broadcast,
  // and the flush follows it, so preferences changed in response are written too.
  if (app_.paused == paused) return;
  app_.paused = paused;
  scene_->BroadcastPause(paused);
  if (paused) FlushPreferences();
}

bool Engine::FlushPreferences(bool durable) {
  if (saves_->SavingOff()) return false;  // a second game writes nothing in the folder
  return prefs_->Flush(durable);
}

void Engine::Quit() {
  app_.quitRequested = true;
  scene_->BroadcastQuit();
  FlushPreferences();
}

void Engine::OnObjectsDestroying() {
  tweens_->KillDestroyedTargets();
  events_->ForgetDestroyedObjects();
}

float Time::DeltaTime() { return Engine::Current().TimeData().deltaTime; }
float Time::UnscaledDeltaTime() { return Engine::Current().TimeData().unscaledDeltaTime; }
double Time::GameTime() { return Engine::Current().TimeData().gameTime; }
double Time::RealtimeSinceStartup() { return Engine::Current().TimeData().realTime; }
std::int64_t Time::FrameCount() { return Engine::Current().TimeData().frameCount; }
float Time::TimeScale() { return Engine::Current().TimeData().timeScale; }
// deltaTime is computed at the top of Frame, so a scale set during a frame shows in it from the
// next one.
void Time::SetTimeScale(float scale) { Engine::Current().TimeData().timeScale = scale; }

const std::string& Application::Version() { return Engine::Current().AppState().version; }
int Application::TargetFrameRate() { return Engine::Current().AppState().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Engine::Current().AppState().targetFrameRate = fps; }
int Application::VSyncCount() { return Engine::Current().AppState().vSyncCount; }
void Application::SetVSyncCount(int count) { Engine::Current().AppState().vSyncCount = count; }
int Screen::Width() { return Engine::Current().ScreenData().width; }
int Screen::Height() { return Engine::Current().ScreenData().height; }
float Screen::PixelsPerPoint() { return Engine::Current().ScreenData().pixelsPerPoint; }
void Screen::SetPixelsPerPoint(float pixelsPerPoint) {
  // Infinity would pass the comparison with 0, hence the isfinite test; a rejected value leaves
  // the old one in place.
  if (std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0.0f) Engine::Current().ScreenData().pixelsPerPoint = pixelsPerPoint;
}
void Screen::SetSize(int width, int height) {
  Engine::Current().ScreenData().width = width;
  Engine::Current().ScreenData().height = height;
}

bool Application::IsPaused() { return Engine::Current().AppState().paused; }

}  // namespace engine
