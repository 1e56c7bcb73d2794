#pragma once

namespace engine {

// Runs every live tween (step 5 of the frame).
class TweenManager {
 public:
  TweenManager() = default;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void Update(float dt, float unscaledDt);
  // Kills, without callbacks, every tween whose target is being destroyed.
  void KillDestroyedTargets();
  // Kills every tween; with `complete` each jumps to its end first.
  void KillAll(bool complete);
};

}  // namespace engine
