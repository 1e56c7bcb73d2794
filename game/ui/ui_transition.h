#pragma once
#include "engine/scene/component.h"

// The full-screen cover shown while a farm loads.
class UITransition : public engine::Component {
 public:
  static constexpr float FadeDuration = 0.5f;
  void InstantShow();
  void Show();
  void Hide();
  float Alpha() const { return alpha_; }
  bool IsFadingOut() const { return fade_ == Fade::Out; }

 protected:
  void Update() override;

 private:
  enum class Fade { None, In, Out };
  Fade fade_ = Fade::None;
  float alpha_ = 0.0f;
  float elapsed_ = 0.0f;
};
