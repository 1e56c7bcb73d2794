#pragma once
#include "engine/scene/component.h"

class ITapHandler {
 public:
  virtual ~ITapHandler() = default;
  virtual void OnTap() = 0;
};

// Reads the one-finger touch each frame and routes taps, drags and flicks.
class InputManager : public engine::Component {
 public:
  static InputManager* Instance() { return instance_; }
  ITapHandler* CurrentTouchedObject() const { return currentTouchedObject_; }
  void SetCurrentTouchedObject(ITapHandler* h) { currentTouchedObject_ = h; }
  void Clear() { currentTouchedObject_ = nullptr; }

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline InputManager* instance_ = nullptr;
  ITapHandler* currentTouchedObject_ = nullptr;
};
