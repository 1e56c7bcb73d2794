#include "game/ui/ui_farm_field.h"

#include "engine/scene/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/core/utility_value_to_text.h"
#include "game/input/world_button.h"

void UIFarmField::Awake() {
  if (lockedCanvas) lockedCanvas->SetActive(false);
  if (unlockedCanvas) unlockedCanvas->SetActive(false);
}

void UIFarmField::Init(int i, const std::string& resourceSprite) {
  if (index) index->SetText(std::to_string(i));
  stockResource_ = resourceSprite;
}

void UIFarmField::PopIn(engine::GameObject& obj, WorldButton* makeInteractable) {
  // A pop-in still running would read its start scale late and finish early:
  // a new one starts over from nothing.
  engine::tween::Kill(obj);
  obj.transform().SetLocalScale(engine::Vec3(0.0f));
  obj.SetActive(true);
  auto t = engine::tween::Scale(obj.transform(), 1.0f, 0.25f).SetEase(engine::Ease::OutBack);
  // The tween dies with the button's object, so the callback never outlives it.
  if (makeInteractable) t.OnComplete([makeInteractable] { makeInteractable->Interactable(true); });
}

void UIFarmField::ShowLockState() {
  if (unlockButton) PopIn(unlockButton->gameObject(), unlockButton);
  if (lockedCanvas) lockedCanvas->SetActive(true);
}

void UIFarmField::HideUnlockButton() {
  if (lockedCanvas) lockedCanvas->SetActive(false);
}

void UIFarmField::ShowUnlockedState() {
  if (upgradeButton) PopIn(upgradeButton->gameObject(), upgradeButton);
  if (stockValueGo) PopIn(*stockValueGo, nullptr);
  if (unlockedCanvas) unlockedCanvas->SetActive(true);
}

void UIFarmField::ShowUpgradeArrow(bool show) {
  if (!arrow) return;
  arrow->SetEnabled(show);
  arrow->gameObject().SetActive(show);
}

void UIFarmField::UpdateStockCount(double value) {
  if (stockText) stockText->SetText("<sprite name=\"Money\"> " + UtilityValueToText::FormatNumber(value));
}

void UIFarmField::UpdateLevel(int value) {
  if (levelText) levelText->SetText("Level\n" + std::to_string(value));
}

void UIFarmField::UpdateCost(double value) {
  if (costText) costText->SetText("Unlock\n<sprite name=\"Money\"> " + UtilityValueToText::FormatNumber(value));
}

engine::Transform* UIFarmField::UpgradeButtonTransform() const {
  return upgradeButton ? &upgradeButton->transform() : nullptr;
}

engine::Transform* UIFarmField::UnlockButtonTransform() const {
  return unlockButton ? &unlockButton->transform() : nullptr;
}
