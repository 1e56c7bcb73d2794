#include "game/input/hold_button_helper.h"

#include "engine/app/engine.h"
#include "engine/input/event_system.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"

void HoldButtonHelper::Awake() { _button = GetComponent<engine::Button>(); }

void HoldButtonHelper::OnPointerDown(const engine::PointerEventData&) {
  _isHeld = true;
  _firstHeldTime = FirstHeldDelay;
}

void HoldButtonHelper::OnPointerUp(const engine::PointerEventData&) { _isHeld = false; }

void HoldButtonHelper::Update() {
  if (!_isHeld) return;
  // The event system forgets a press when it is switched off (a farm load);
  // the release never comes then, so the hold ends with the press.
  if (engine::Engine::Current().Events().PressedObject() != &gameObject()) {
    _isHeld = false;
    return;
  }
  if (!_button || !_button->IsInteractable()) return;
  const float dt = engine::Time::DeltaTime();
  if (_firstHeldTime > 0.0f) {
    _firstHeldTime -= dt;
    return;
  }
  _currentTime -= dt;
  if (_currentTime <= 0.0f) {
    _button->onClick.Invoke();
    _currentTime = timeBetweenInvoke;
  }
}
