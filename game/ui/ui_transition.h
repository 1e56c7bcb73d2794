#pragma once
#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {
class CanvasGroup;
}

// The full-screen cover shown while a farm loads.
class UITransition : public engine::Component {
 public:
  static constexpr float FadeDuration = 0.5f;
  void InstantShow();
  void Show();
  void Hide();
  float Alpha() const;
  bool IsFadingOut() const { return fadingOut_ && fade_.IsActive(); }
  // Whether the cover takes the taps: from the moment it shows until the
  // farm under it plays (its last moments and its fade let them through).
  bool BlocksTaps() const;
  void LetTapsThrough();

  engine::CanvasGroup* group = nullptr;  // design data

 private:
  void StartFade(float from, float to, bool deactivateAtEnd);
  engine::TweenHandle fade_;
  bool fadingOut_ = false;
};
