#pragma once

namespace engine {

class Engine;

// Raycasts the pointer into UI elements and world colliders and delivers
// pointer-down, pointer-up and pointer-exit to the objects hit.
class EventSystem {
 public:
  explicit EventSystem(Engine& engine) : engine_(engine) {}
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void Process();
  void ForgetDestroyedObjects();

 private:
  Engine& engine_;
  bool enabled_ = true;
};

}  // namespace engine
