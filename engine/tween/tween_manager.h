#pragma once
#include <memory>
#include <vector>

namespace engine {

class GameObject;

namespace detail {
struct TweenNode;
}

// Runs every live tween and sequence (step 5 of the frame). Game code creates
// tweens through the tween:: functions of tween.h, which register them here.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Advances the tweens that were alive when the step began, in creation
  // order: game-time tweens by dt, real-time ones by unscaledDt.
  void Update(float dt, float unscaledDt);
  // Kills, without callbacks, every tween whose target or link is being destroyed.
  void KillDestroyedTargets();
  // Kills every tween; with `complete` each jumps to its end first. Returns how many.
  int KillAll(bool complete);
  // Kills the tweens that target `target`'s transform or are linked to it,
  // sequences holding such a tween included. Returns how many.
  int Kill(const GameObject& target, bool complete);
  // Kills the tweens given `key` through SetTarget. Returns how many.
  int KillTarget(const void* key, bool complete);
  // Live tweens and sequences (not counting those nested in a sequence).
  int ActiveCount() const;

  // Registers a new tween (used by the tween:: creators).
  void Add(std::shared_ptr<detail::TweenNode> node);

 private:
  std::vector<std::shared_ptr<detail::TweenNode>> active_;
  bool updating_ = false;
};

}  // namespace engine
