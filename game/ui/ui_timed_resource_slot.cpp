/*
 * Drives one recipe card from two flags: isUnlocked_ parts the locked look from the open one, and
 * isCooking_ parts cooking from idle. Init comes first, because Refresh, Update and OnClick do
 * nothing without a field. The field owns the real state of the slot and Refresh copies it into
 * the card, also right after a click has started a recipe. Update only moves the countdown and the
 * fill; going back from cooking to "COOK" takes a call to Refresh.
 */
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

// Like the three helpers after it, this skips a null reference, so a card may be built with only
// some of its parts.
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
  currentField_ = field;
  recipe_ = recipe;
  if (resourceIcon) resourceIcon->SetSprite(recipe.ResourceIcon());
  if (resourceIconLock) resourceIconLock->SetSprite(recipe.ResourceIcon());
  SetText(recipeNameText, recipe.NameText());
  SetText(recipeNameTextLock, recipe.NameText());
  // A null field counts as locked. When Init runs again on a card that is already open,
  // InstantUnlockState returns early and Refresh brings the texts to the new recipe.
  if (!field || !field->IsRecipeUnlocked(index)) {
    LockState();
  } else {
    InstantUnlockState();
    Refresh();
  }
}

void UITimedResourceSlot::LockState() {
  isUnlocked_ = false;
  isCooking_ = false;
  SetActive(lockGo, true);
  SetActive(unlockedGo, false);
  SetInteractable(button, false);
  SetColor(recipeNameText, engine::Color::Grey());
}

void UITimedResourceSlot::ShowUnlocked() {
  SetActive(lockGo, false);
  isUnlocked_ = true;
  SetInteractable(button, true);
  SetText(botText, DurationText());
  SetColor(recipeNameText, engine::Color::White());
}

void UITimedResourceSlot::InstantUnlockState() {
  if (isUnlocked_) return;
  SetActive(unlockedGo, true);
  ShowUnlocked();
}

// Reached from Refresh when the recipe was unlocked after Init ran: the open side pops in instead
// of just being switched on. ShowUnlocked sets isUnlocked_, which keeps later refreshes from
// replaying the pop.
void UITimedResourceSlot::UnlockState() {
  if (isUnlocked_) return;
  if (unlockedGo) PopIn(*unlockedGo, 0.15f);
  ShowUnlocked();
}

// Opens a card whose slot has been unlocked but never locks one again; only Init leads to
// LockState.
void UITimedResourceSlot::Refresh() {
  if (!currentField_ || !currentField_->IsRecipeUnlocked(index)) return;
  if (!isUnlocked_) UnlockState();
  if (currentField_->IsRecipePreparing(index)) {
    isCooking_ = true;
    SetInteractable(button, false);
    if (fill) fill->gameObject().SetActive(true);
    SetActive(waitToCookBackground, false);
    SetText(botText, "cooking");
    SetColor(topText, darkerColor);
    // Forced, because shownSeconds_ may still equal the new time from an earlier run, and the top
    // line would then keep "COOK".
    RefreshCooldown(true);
  } else {
    isCooking_ = false;
    SetInteractable(button, true);
    if (fill) fill->gameObject().SetActive(false);
    SetActive(waitToCookBackground, true);
    SetText(botText, DurationText());
    SetText(topText, "COOK");
    SetColor(topText, engine::Color::White());
  }
}

// Uses currentField_ unchecked: both callers test it first.
void UITimedResourceSlot::RefreshCooldown(bool force) {
  const float remaining = currentField_->GetRemainingTimeForRecipe(index);
  // Kept as a double: a clock set far off must not overflow an int.
  const double seconds = std::trunc(static_cast<double>(remaining));
  // At 12.7 s left the whole second is 12, at 12.3 s it still is and the text stays, and at 11.9 s
  // it is rewritten.
  if (force || seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    SetText(topText, UtilityValueToText::SetCooldownVisual(seconds, false, false));
  }
  // With 30 s left of 120 the fill is 1 - 0.25 = 0.75. A recipe without a duration shows a full
  // bar instead of dividing by zero.
  const float time = recipe_.ProductionTime();
  if (fill) fill->SetFillAmount(time > 0.0f ? 1.0f - remaining / time : 1.0f);
}

void UITimedResourceSlot::Update() {
  if (isUnlocked_ && isCooking_ && currentField_ && currentField_->IsRecipePreparing(index)) RefreshCooldown(false);
}

void UITimedResourceSlot::OnClick() {
  // A locked card never starts its slot, even if its button is pressed.
  if (isCooking_ || !isUnlocked_ || !currentField_ || !currentField_->CanMakeNewRecipe(index)) return;
  // Started before Refresh, which asks the field whether the recipe is preparing and only then
  // gives the card its cooking look.
  currentField_->AddNewRecipeInPreparation(index);
  SaveManager::RequestPurchaseSave();  // a started recipe is kept like a purchase
  Refresh();
}

// Icons, texts and active objects stay as they were drawn. With isUnlocked_ back to false, the
// next Init goes through the full unlocking again.
void UITimedResourceSlot::Clear() {
  isCooking_ = false;
  isUnlocked_ = false;
  currentField_ = nullptr;
  recipe_ = RecipeData{};
}

std::string UITimedResourceSlot::DurationText() const {
  return UtilityValueToText::SetCooldownVisual(recipe_.ProductionTime(), false, false);
}

// After Clear, a card that was open reports None, since its lock object was switched off, while a
// locked one still reports Locked.
UITimedResourceSlot::Look UITimedResourceSlot::CurrentLook() const {
  if (isUnlocked_) return isCooking_ ? Look::Cooking : Look::Idle;
  return lockGo && lockGo->ActiveSelf() ? Look::Locked : Look::None;
}

std::string UITimedResourceSlot::TopText() const { return topText ? topText->GetText() : std::string(); }

std::string UITimedResourceSlot::BotText() const { return botText ? botText->GetText() : std::string(); }

float UITimedResourceSlot::FillAmount() const { return fill ? fill->FillAmount() : 0.0f; }
