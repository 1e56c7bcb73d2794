#include "game/ui/ui_upgrade_item.h"

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

void UIUpgradeItem::Initialise(IUpgradeable* upgradeable, const UpgradeInfo& upgradeInfo) {
  _currentUpgradeable = upgradeable;
  _currentUpgradeInfo = upgradeInfo;
  if (icon) icon->SetSprite(upgradeInfo.Icon());
  if (upgradeText) upgradeText->SetText(upgradeInfo.UpgradeName());
  ShowValues();
}

void UIUpgradeItem::Refresh() {
  if (!gameObject().ActiveSelf()) return;
  ShowValues();
}

void UIUpgradeItem::ShowValues() {
  if (!_currentUpgradeable) return;
  const UpgradeType type = _currentUpgradeInfo.Type();
  if (currentValueText) currentValueText->SetText(_currentUpgradeable->GetUpgradeCurrentValueByType(type));
  if (addedValueText) addedValueText->SetText(_currentUpgradeable->GetUpgradeAddedValueByType(type));
}
