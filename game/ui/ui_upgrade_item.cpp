/*
 * Fills one row of the upgrade popup: Initialise binds the site and draws the icon and name, while
 * Refresh rereads only the two value texts.
 */
#include "game/ui/ui_upgrade_item.h"

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

void UIUpgradeItem::Initialise(IUpgradeable* upgradeable, const UpgradeInfo& upgradeInfo) {
  currentUpgradeable_ = upgradeable;
  currentUpgradeInfo_ = upgradeInfo;
  if (icon) icon->SetSprite(upgradeInfo.Icon());
  if (upgradeText) upgradeText->SetText(upgradeInfo.UpgradeName());
  ShowValues();
}

void UIUpgradeItem::Refresh() {
  // A row switched off by the popup may still hold an earlier site's pointer; returning here keeps
  // it unread.
  if (!gameObject().ActiveSelf()) return;
  ShowValues();
}

void UIUpgradeItem::ShowValues() {
  if (!currentUpgradeable_) return;
  const UpgradeType type = currentUpgradeInfo_.Type();
  if (currentValueText) currentValueText->SetText(currentUpgradeable_->GetUpgradeCurrentValueByType(type));
  if (addedValueText) addedValueText->SetText(currentUpgradeable_->GetUpgradeAddedValueByType(type));
}
