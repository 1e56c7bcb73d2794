/*
 * Ties the recipe cards to one building from Initialise until Hide. In between, the popup's own
 * Refresh and the building's completion event both redraw the cards through RefreshSlots.
 */
#include "game/ui/ui_upgrade_timed_resources.h"

#include "engine/ui/graphic.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_timed_resource_slot.h"

void UIUpgradeTimedResources::Initialise(TimedResourceField* field) {
  if (IsShown()) return;
  currentTimedResourceField_ = field;
  // Dropped before the null check, so a null field leaves the popup following no building.
  recipeCompleted_.Reset();
  if (!field) return;
  const std::vector<RecipeData>& recipes = field->RecipesData();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // A slot past the last recipe gets an empty RecipeData: with two recipes, slots[2] is handed a
    // blank one.
    if (slots[i]) slots[i]->Init(field, i < recipes.size() ? recipes[i] : RecipeData{});
  }
  if (topBackground) topBackground->SetSprite(field->TopBackground());
  recipeCompleted_ = field->RecipeCompletedAction.Subscribe([this](int index) { OnRecipeCompleted(index); });
}

void UIUpgradeTimedResources::Hide() {
  if (IsClosing()) return;
  UIUpgrade::Hide();
  // The cards show nothing new while the popup shrinks.
  for (UITimedResourceSlot* slot : slots) {
    if (slot) slot->Clear();
  }
  recipeCompleted_.Reset();
  currentTimedResourceField_ = nullptr;
}

void UIUpgradeTimedResources::Refresh() {
  UIUpgrade::Refresh();
  if (HasLiveSite()) RefreshSlots();
}

void UIUpgradeTimedResources::OnDestroy() {
  UIUpgrade::OnDestroy();
  recipeCompleted_.Reset();
}

void UIUpgradeTimedResources::RefreshSlots() {
  for (UITimedResourceSlot* slot : slots) {
    if (slot) slot->Refresh();
  }
}

void UIUpgradeTimedResources::OnRecipeCompleted(int) {
  if (IsActiveAndEnabled()) RefreshSlots();
}
