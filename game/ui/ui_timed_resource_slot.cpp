#include "game/ui/ui_timed_resource_slot.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/animation/pop_in.h"
#include "game/core/utility_value_to_text.h"
#include "game/save/save_manager.h"
#include "game/sites/timed_resource_field.h"

namespace {

void SetActive(engine::GameObject* obj, bool active) {
  if (obj) obj->SetActive(active);
}

void SetText(engine::Text* text, std::string value) {
  if (text) text->SetText(std::move(value));
}

void SetColor(engine::Text* text, const engine::Color& color) {
  if (text) text->SetColor(color);
}

void SetInteractable(engine::Button* button, bool interactable) {
  if (button) button->SetInteractable(interactable);
}

}  // namespace

void UITimedResourceSlot::Init(TimedResourceField* field, const RecipeData& recipe) {
  _currentField = field;
  _recipe = recipe;
  if (resourceIcon) resourceIcon->SetSprite(recipe.ResourceIcon());
  if (resourceIconLock) resourceIconLock->SetSprite(recipe.ResourceIcon());
  SetText(recipeNameText, recipe.NameText());
  SetText(recipeNameTextLock, recipe.NameText());
  if (!field || !field->IsRecipeUnlocked(index)) {
    LockState();
  } else {
    InstantUnlockState();
    Refresh();
  }
}

void UITimedResourceSlot::LockState() {
  _isUnlocked = false;
  _isCooking = false;
  SetActive(lockGo, true);
  SetActive(unlockedGo, false);
  SetInteractable(button, false);
  SetColor(recipeNameText, engine::Color::Grey());
}

void UITimedResourceSlot::ShowUnlocked() {
  SetActive(lockGo, false);
  _isUnlocked = true;
  SetInteractable(button, true);
  SetText(botText, DurationText());
  SetColor(recipeNameText, engine::Color::White());
}

void UITimedResourceSlot::InstantUnlockState() {
  if (_isUnlocked) return;
  SetActive(unlockedGo, true);
  ShowUnlocked();
}

void UITimedResourceSlot::UnlockState() {
  if (_isUnlocked) return;
  if (unlockedGo) PopIn(*unlockedGo, 0.15f);
  ShowUnlocked();
}

void UITimedResourceSlot::Refresh() {
  if (!_currentField || !_currentField->IsRecipeUnlocked(index)) return;
  if (!_isUnlocked) UnlockState();
  if (_currentField->IsRecipePreparing(index)) {
    _isCooking = true;
    SetInteractable(button, false);
    if (fill) fill->gameObject().SetActive(true);
    SetActive(waitToCookBackground, false);
    SetText(botText, "cooking");
    SetColor(topText, darkerColor);
    RefreshCooldown(true);
  } else {
    _isCooking = false;
    SetInteractable(button, true);
    if (fill) fill->gameObject().SetActive(false);
    SetActive(waitToCookBackground, true);
    SetText(botText, DurationText());
    SetText(topText, "COOK");
    SetColor(topText, engine::Color::White());
  }
}

void UITimedResourceSlot::RefreshCooldown(bool force) {
  const float remaining = _currentField->GetRemainingTimeForRecipe(index);
  // Kept as a double: a clock set far off must not overflow an int.
  const double seconds = std::trunc(static_cast<double>(remaining));
  if (force || seconds != _shownSeconds) {
    _shownSeconds = seconds;
    SetText(topText, UtilityValueToText::SetCooldownVisual(seconds, false, false));
  }
  const float time = _recipe.ProductionTime();
  if (fill) fill->SetFillAmount(time > 0.0f ? 1.0f - remaining / time : 1.0f);
}

void UITimedResourceSlot::Update() {
  if (_isUnlocked && _isCooking && _currentField && _currentField->IsRecipePreparing(index)) RefreshCooldown(false);
}

void UITimedResourceSlot::OnClick() {
  // A locked card never starts its slot, even if its button is pressed.
  if (_isCooking || !_isUnlocked || !_currentField || !_currentField->CanMakeNewRecipe(index)) return;
  _currentField->AddNewRecipeInPreparation(index);
  SaveManager::RequestPurchaseSave();  // a started recipe is kept like a purchase
  Refresh();
}

void UITimedResourceSlot::Clear() {
  _isCooking = false;
  _isUnlocked = false;
  _currentField = nullptr;
  _recipe = RecipeData{};
}

std::string UITimedResourceSlot::DurationText() const {
  return UtilityValueToText::SetCooldownVisual(_recipe.ProductionTime(), false, false);
}

UITimedResourceSlot::Look UITimedResourceSlot::CurrentLook() const {
  if (_isUnlocked) return _isCooking ? Look::Cooking : Look::Idle;
  return lockGo && lockGo->ActiveSelf() ? Look::Locked : Look::None;
}

std::string UITimedResourceSlot::TopText() const { return topText ? topText->GetText() : std::string(); }

std::string UITimedResourceSlot::BotText() const { return botText ? botText->GetText() : std::string(); }

float UITimedResourceSlot::FillAmount() const { return fill ? fill->FillAmount() : 0.0f; }
