#pragma once
#include "engine/scene/component.h"

// Moves the view along the farm and switches the camera modes.
class CameraController : public engine::Component {
 public:
  static CameraController* Instance() { return instance_; }
  void ResetCamera() {}
  void ShowInGameCamera() { inGame_ = true; }
  bool InGame() const { return inGame_; }

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline CameraController* instance_ = nullptr;
  bool inGame_ = false;
};
