/*
 * Ties a site's stand to its purchases by showing the button part, opening the popup and switching
 * the arrow as UpgradeTrack decides.
 */
#include "game/sites/upgrade_stand.h"

#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/animation/upgrade_arrow_animation.h"
#include "game/input/world_button.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"

void UpgradeStand::Awake() {
  if (automationManager) automationManager->SetActive(false);
}

void UpgradeStand::OnDestroy() {
  // The money handler captures this object, so the subscription ends here together with the pop-in
  // tween.
  StopWatchingMoney();
  unlockedPartTween_.Kill();
}

void UpgradeStand::ShowUpgradeButton(bool show) {
  ShowButtonPart(unlockedPart, upgradeButton, show, unlockedPartTween_);
  RefreshUpgradeArrow();
}

void UpgradeStand::OnClick_ShowUpgradeButton() {
  UIManager* manager = UIManager::Instance();
  // Without a manager or a popup the press does nothing.
  if (UIUpgrade* popup = manager ? manager->GetUIUpgrade() : nullptr) popup->Show(this);
}

void UpgradeStand::ShowLevel() {
  if (levelText) levelText->SetText("Level\n" + std::to_string(UpgradeLevel()));
}

void UpgradeStand::ShowUpgradeArrow(bool show) {
  if (!arrow) return;
  arrow->SetEnabled(show);
  arrow->gameObject().SetActive(show);
}
