#pragma once
#include "engine/input/pointer_events.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"

// A button standing in the scene (on an object with a collider): it shrinks
// while pressed and clicks when the press is released.
class WorldButton : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerExitHandler {
 public:
  static constexpr float PressedScale = 0.8f;
  static constexpr float ScaleDuration = 0.2f;

  engine::ClickEvent onClick;  // listeners bound at design time

  // Whether a new press is accepted; a press already in progress still clicks.
  void Interactable(bool interactable) { isInteractable_ = interactable; }
  bool IsInteractable() const { return isInteractable_; }
  bool IsTouching() const { return isTouching_; }

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerUp(const engine::PointerEventData& eventData) override;
  void OnPointerExit(const engine::PointerEventData& eventData) override;

 protected:
  // A press cut short by hiding the button is over: it must not click later.
  void OnDisable() override { isTouching_ = false; }

 private:
  void ScaleTo(float scale);

  bool isTouching_ = false;
  bool isInteractable_ = true;
  engine::TweenHandle scaleTween_;
};

// Shows or hides the part of a site that holds its upgrade button. Shown, the
// part pops in (0.2 s) and the button takes presses once it is full size;
// hidden, the part goes and the button refuses presses at once. `popIn` keeps
// the running pop-in, which the next call drops; it is linked to the button's
// object, the one it changes.
void ShowButtonPart(engine::GameObject* part, WorldButton* button, bool show, engine::TweenHandle& popIn);
