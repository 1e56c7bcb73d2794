#include "game/ui/ui_upgrade_timed_resources.h"

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/game_manager.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_timed_resource_slot.h"

namespace {

const std::string MoneySprite = "<sprite name=\"Money\">";

void ReportRelevantTap() {
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->IncreaseRelevantTapCount();
}

}  // namespace

// --- a row ---------------------------------------------------------------------------

void UITimedUpgradeRow::Initialise(const IUpgradeable* upgradeable, const UpgradeInfo& upgradeInfo) {
  _currentUpgradeable = upgradeable;
  _currentUpgradeInfo = upgradeInfo;
  if (icon) icon->SetSprite(upgradeInfo.Icon());
  if (upgradeText) upgradeText->SetText(upgradeInfo.UpgradeName());
  if (!upgradeable) return;
  if (currentValueText) currentValueText->SetText(upgradeable->GetUpgradeCurrentValueByType(upgradeInfo.Type()));
  if (addedValueText) addedValueText->SetText(upgradeable->GetUpgradeAddedValueByType(upgradeInfo.Type()));
}

void UITimedUpgradeRow::Refresh() {
  if (!gameObject().ActiveSelf() || !_currentUpgradeable) return;
  const UpgradeType type = _currentUpgradeInfo.Type();
  if (currentValueText) currentValueText->SetText(_currentUpgradeable->GetUpgradeCurrentValueByType(type));
  if (addedValueText) addedValueText->SetText(_currentUpgradeable->GetUpgradeAddedValueByType(type));
}

// --- the popup -----------------------------------------------------------------------

void UIUpgradeTimedResources::Initialise(TimedResourceField* field) {
  if (_isDisplayed) return;
  _currentTimedResourceField = field;
  recipeCompleted_.Reset();
  if (!field) return;
  const std::vector<RecipeData>& recipes = field->RecipesData();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) continue;
    slots[i]->Init(field, i < recipes.size() ? recipes[i] : RecipeData{});
  }
  if (topBackground) topBackground->SetSprite(field->TopBackground());
  recipeCompleted_ = field->RecipeCompletedAction.Subscribe([this](int index) { OnRecipeCompleted(index); });
}

std::string UIUpgradeTimedResources::Title() const {
  if (!_currentUpgradeable) return {};
  return _currentUpgradeable->Name() + " - Level " + std::to_string(_currentUpgradeable->UpgradeLevel());
}

void UIUpgradeTimedResources::Show(IUpgradeable* upgradeable) {
  if (_isDisplayed || !upgradeable) return;
  SetEnabled(true);
  _currentUpgradeable = upgradeable;
  _isDisplayed = true;
  // Reopened while still shrinking: the shrink must not hide it afterwards.
  if (layout) engine::tween::Kill(layout->gameObject());
  _isClosing = false;
  if (layout) layout->transform().SetLocalScale(engine::Vec3(0.0f));

  if (upgradeButton) upgradeButton->onClick.AddListener([this] { OnUpgrade(); });
  if (automationUpgradeButton) automationUpgradeButton->onClick.AddListener([this] { OnAutomationUpgrade(); });
  if (nameText) nameText->SetText(Title());
  if (icon) icon->SetSprite(upgradeable->Icon());
  const std::vector<UpgradeInfo>& infos = upgradeable->UpgradeInfos();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) continue;
    if (i < infos.size()) {
      items[i]->Initialise(upgradeable, infos[i]);
      items[i]->gameObject().SetActive(true);
    } else {
      items[i]->gameObject().SetActive(false);
    }
  }
  Refresh();

  gameObject().SetActive(true);
  if (layout) engine::tween::Scale(layout->transform(), 1.0f, AnimationDuration).SetEase(engine::Ease::OutBack);
  if (GameManager* game = GameManager::Instance()) {
    moneyChanged_ = game->MoneyChanged.Subscribe([this] { Refresh(); });
  }
}

void UIUpgradeTimedResources::Hide() {
  if (_isClosing) return;
  SetEnabled(false);
  _isDisplayed = false;
  _isClosing = true;
  if (layout) {
    engine::tween::Kill(layout->gameObject());
    engine::GameObject* obj = &gameObject();
    // The tween dies with the popup's tree, so the callback never outlives it.
    engine::tween::Scale(layout->transform(), 0.0f, AnimationDuration)
        .SetEase(engine::Ease::InBack)
        .OnComplete([this, obj] {
          obj->SetActive(false);
          _isClosing = false;
        });
  } else {
    gameObject().SetActive(false);
    _isClosing = false;
  }
  if (upgradeButton) upgradeButton->onClick.RemoveAllListeners();
  if (automationUpgradeButton) automationUpgradeButton->onClick.RemoveAllListeners();
  moneyChanged_.Reset();

  for (UITimedResourceSlot* slot : slots) {
    if (slot) slot->Clear();
  }
  for (UITimedUpgradeRow* row : items) {
    if (row) row->Clear();
  }
  recipeCompleted_.Reset();
  _currentTimedResourceField = nullptr;
  _currentUpgradeable = nullptr;
}

void UIUpgradeTimedResources::OnDestroy() {
  moneyChanged_.Reset();
  recipeCompleted_.Reset();
}

void UIUpgradeTimedResources::ShowOnBoardingHand(bool show) {
  if (onBoardingHand) onBoardingHand->SetActive(show);
}

void UIUpgradeTimedResources::Refresh() {
  if (!_currentUpgradeable) return;
  for (UITimedUpgradeRow* row : items) {
    if (row) row->Refresh();
  }
  if (upgradeButton) upgradeButton->SetInteractable(_currentUpgradeable->CanUpgrade());
  if (upgradeText) upgradeText->SetText(MoneySprite + _currentUpgradeable->GetUpgradePrice());
  if (automationUpgradeButton) automationUpgradeButton->SetInteractable(_currentUpgradeable->CanUpgradeAutomation());
  if (automationUpgradeText) automationUpgradeText->SetText(MoneySprite + _currentUpgradeable->GetAutomationUpgradePrice());
  RefreshSlots();
}

void UIUpgradeTimedResources::RefreshSlots() {
  for (UITimedResourceSlot* slot : slots) {
    if (slot) slot->Refresh();
  }
}

void UIUpgradeTimedResources::OnUpgrade() {
  if (!_currentUpgradeable) return;
  _currentUpgradeable->Upgrade();
  if (nameText) nameText->SetText(Title());
  ReportRelevantTap();
}

void UIUpgradeTimedResources::OnAutomationUpgrade() {
  if (!_currentUpgradeable) return;
  _currentUpgradeable->UpgradeAutomation();
  if (automationUpgradeButton) automationUpgradeButton->SetInteractable(_currentUpgradeable->CanUpgradeAutomation());
  ReportRelevantTap();
}

void UIUpgradeTimedResources::OnRecipeCompleted(int) {
  if (IsActiveAndEnabled()) RefreshSlots();
}
