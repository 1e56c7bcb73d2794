#pragma once
#include <cstdint>

namespace engine {

// The clocks of the running frame, read by game code as static values. The
// Engine advances them once per frame; tests and the headless driver pick the
// delta.
struct TimeState {
  double gameTime = 0.0;      // seconds of game time since start-up
  double realTime = 0.0;      // seconds of real time since start-up
  float deltaTime = 0.0f;     // game seconds of this frame
  float unscaledDeltaTime = 0.0f;
  float timeScale = 1.0f;
  std::int64_t frameCount = 0;
};

class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static double GameTime();
  static double RealtimeSinceStartup();
  static std::int64_t FrameCount();
  static float TimeScale();
  static void SetTimeScale(float scale);
};

}  // namespace engine
