/*
 * On waking, subscribes to the farm's screen events and passes each on to the transition, the
 * money counter or the engine's event system.
 */
#include "game/ui/ui_manager.h"

#include "engine/app/engine.h"
#include "engine/input/event_system.h"
#include "game/core/farm_screen.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_transition.h"

engine::EventSystem& UIManager::EventSystem() const { return engine::Engine::Current().Events(); }

void UIManager::Awake() {
  instance_ = this;
  coverStep_ = FarmScreen::CoverStep.Subscribe([this](FarmScreen::Cover step) {
    // Looked up at each step, so the transition may be assigned after Awake; without one the step
    // is dropped.
    if (!uiTransition) return;
    switch (step) {
      case FarmScreen::Cover::AtOnce: uiTransition->InstantShow(); break;
      case FarmScreen::Cover::FadeIn: uiTransition->Show(); break;
      case FarmScreen::Cover::LetTapsThrough: uiTransition->LetTapsThrough(); break;
      case FarmScreen::Cover::Lift: uiTransition->Hide(); break;
    }
  });
  moneyShown_ = FarmScreen::MoneyShown.Subscribe([this](double money) {
    // SetCount also plays the sale or purchase sound when the amount rises or falls, except on the
    // first.
    if (moneyItem) moneyItem->SetCount(money);
  });
  tapsEnabled_ = FarmScreen::TapsEnabled.Subscribe([this](bool enabled) { EventSystem().SetEnabled(enabled); });
}
