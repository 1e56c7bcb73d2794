#pragma once
#include "engine/input/pointer_events.h"
#include "engine/scene/component.h"

namespace engine {
class Button;
}

// Beside a screen-space button: while the button is held down it clicks
// again and again, every `timeBetweenInvoke` seconds after a short delay.
class HoldButtonHelper : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
 public:
  // Hold this long (seconds) before the first repeated click.
  static constexpr float FirstHeldDelay = 0.25f;

  float timeBetweenInvoke = 0.1f;  // set at design time

  bool IsHeld() const { return isHeld_; }

  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerUp(const engine::PointerEventData& eventData) override;

 protected:
  void Awake() override;
  void Update() override;
  // A hidden button never hears its release: the hold ends with it.
  void OnDisable() override { isHeld_ = false; }

 private:
  float currentTime_ = 0.0f;
  float firstHeldTime_ = 0.0f;
  bool isHeld_ = false;
  engine::Button* button_ = nullptr;
};
