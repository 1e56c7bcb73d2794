#include "game/input/world_button.h"

#include "engine/audio/sounds.h"
#include "engine/scene/game_object.h"
#include "game/animation/pop_in.h"

void WorldButton::ScaleTo(float scale) {
  // One scale tween at a time, so a release never fights a shrink still running.
  scaleTween_.Kill();
  scaleTween_ = engine::tween::Scale(transform(), engine::Vec3(scale), ScaleDuration);
}

void WorldButton::OnPointerDown(const engine::PointerEventData&) {
  if (!isInteractable_) return;
  isTouching_ = true;
  ScaleTo(PressedScale);
}

void WorldButton::OnPointerUp(const engine::PointerEventData&) {
  // The event system follows the pointer-up with a pointer-exit; clearing the
  // press here keeps that exit from clicking again.
  const bool click = isTouching_;
  isTouching_ = false;
  ScaleTo(1.0f);
  if (!click) return;
  engine::audio::Sounds::Play(engine::audio::Effect::Tap);
  onClick.Invoke();
}

void WorldButton::OnPointerExit(const engine::PointerEventData&) {
  isTouching_ = false;
  ScaleTo(1.0f);
}

void ShowButtonPart(engine::GameObject* part, WorldButton* button, bool show, engine::TweenHandle& popIn) {
  popIn.Kill();
  if (!show) {
    if (part) part->SetActive(false);
    if (button) button->Interactable(false);
    return;
  }
  if (part && button) {
    popIn = PopIn(*part, 0.2f, button->gameObject(), [button] { button->Interactable(true); });
  } else if (part) {
    popIn = PopIn(*part, 0.2f);
  } else if (button) {
    button->Interactable(true);
  }
}
