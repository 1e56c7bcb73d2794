#include "game/input/hold_button_helper.h"

#include "engine/app/engine.h"
#include "engine/input/event_system.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"

void HoldButtonHelper::Awake() { button_ = GetComponent<engine::Button>(); }

void HoldButtonHelper::OnPointerDown(const engine::PointerEventData&) {
  isHeld_ = true;
  firstHeldTime_ = FirstHeldDelay;
}

void HoldButtonHelper::OnPointerUp(const engine::PointerEventData&) { isHeld_ = false; }

void HoldButtonHelper::Update() {
  if (!isHeld_) return;
  // The event system forgets a press when it is switched off (a farm load);
  // the release never comes then, so the hold ends with the press.
  if (engine::Engine::Current().Events().PressedObject() != &gameObject()) {
    isHeld_ = false;
    return;
  }
  if (!button_ || !button_->IsInteractable()) return;
  const float dt = engine::Time::DeltaTime();
  if (firstHeldTime_ > 0.0f) {
    firstHeldTime_ -= dt;
    return;
  }
  currentTime_ -= dt;
  if (currentTime_ <= 0.0f) {
    button_->onClick.Invoke();
    currentTime_ = timeBetweenInvoke;
  }
}
