#include "game/ui/ui_transition.h"

#include <algorithm>

#include "engine/time/time.h"

void UITransition::InstantShow() {
  fade_ = Fade::None;
  alpha_ = 1.0f;
  gameObject().SetActive(true);
}

void UITransition::Show() {
  alpha_ = 0.0f;
  elapsed_ = 0.0f;
  fade_ = Fade::In;
  gameObject().SetActive(true);
}

void UITransition::Hide() {
  alpha_ = 1.0f;
  elapsed_ = 0.0f;
  fade_ = Fade::Out;
}

void UITransition::Update() {
  if (fade_ == Fade::None) return;
  elapsed_ += engine::Time::DeltaTime();
  const float t = std::min(1.0f, elapsed_ / FadeDuration);
  alpha_ = fade_ == Fade::In ? t : 1.0f - t;
  if (t >= 1.0f) {
    const bool out = fade_ == Fade::Out;
    fade_ = Fade::None;
    if (out) gameObject().SetActive(false);
  }
}
