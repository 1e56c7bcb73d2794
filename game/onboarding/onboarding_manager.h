#pragma once
#include "engine/scene/component.h"

class Farm;

// Guides a new player through the first loop.
class OnboardingManager : public engine::Component {
 public:
  static OnboardingManager* Instance() { return instance_; }
  void Init(Farm* farm) { farm_ = farm; }

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline OnboardingManager* instance_ = nullptr;
  Farm* farm_ = nullptr;
};
