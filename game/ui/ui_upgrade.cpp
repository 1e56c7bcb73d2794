/*
 * Opens, fills and closes the upgrade popup for one site at a time. Show stores the site, binds
 * the buttons, fills the rows and grows the body from nothing; a purse subscription then calls
 * Refresh whenever money changes. Hide drops the bindings and the subscription at once, while the
 * object stays active until the shrink ends. Show may cut a running shrink short. Refreshes and
 * purchases first check that the site's object is not being destroyed.
 */
#include "game/ui/ui_upgrade.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/purse.h"
#include "game/core/utility_value_to_text.h"
#include "game/sites/upgrade.h"
#include "game/ui/ui_upgrade_item.h"

namespace {

void ReportRelevantTap() {
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->IncreaseRelevantTapCount();
}

}  // namespace

void UIUpgrade::Show(IUpgradeable* upgradeable) {
  if (isDisplayed_ || !upgradeable) return;

  SetEnabled(true);
  if (auto* group = gameObject().GetComponent<engine::CanvasGroup>()) group->SetBlocksRaycasts(true);
  currentUpgradeable_ = upgradeable;
  const auto* component = dynamic_cast<const engine::Component*>(upgradeable);
  // Kept beside the interface pointer because SiteGone asks the object whether it is being
  // destroyed. A site that is not a component leaves this null, and SiteGone then answers false.
  currentObject_ = component ? &component->gameObject() : nullptr;
  isDisplayed_ = true;
  // Reopened while still shrinking: drop the shrink, or its end would hide
  // the popup that has just opened.
  if (isClosing_) {
    layoutTween_.Kill(false);
    if (layout) engine::tween::Kill(layout->gameObject());
    isClosing_ = false;
  }

  if (layout) layout->transform().SetLocalScale(engine::Vec3(0.0f));

  // Hide removes every listener, so each button holds exactly one of ours
  // while the popup is open. The lambdas dispatch virtually, so a subclass's
  // handlers are the ones called.
  if (upgradeButton) upgradeButton->onClick.AddListener([this] { OnUpgrade(); });
  if (automationUpgradeButton) automationUpgradeButton->onClick.AddListener([this] { OnAutomationUpgrade(); });

  ShowTitle();
  if (icon) icon->SetSprite(upgradeable->Icon());

  const auto& infos = upgradeable->UpgradeInfos();
  // Rows and infos pair by index. With four rows and three infos, rows 0 to 2 are filled and row 3
  // is hidden; infos beyond the last row are not shown.
  for (std::size_t i = 0; i < items.size(); ++i) {
    UIUpgradeItem* row = items[i];
    if (!row) continue;
    if (i < infos.size()) {
      row->Initialise(upgradeable, infos[i]);
      row->gameObject().SetActive(true);
    } else {
      row->gameObject().SetActive(false);
    }
  }

  // Prices and button states are set before the object is activated, so the popup does not open on
  // the previous site's values.
  Refresh();

  gameObject().SetActive(true);
  if (layout) {
    layoutTween_ = engine::tween::Scale(layout->transform(), 1.0f, AnimationDuration).SetEase(engine::Ease::OutBack);
  }

  if (Purse* game = Purse::Current()) {
    moneyChanged_ = game->MoneyChanged.Subscribe([this] { Refresh(); });
  }
}

void UIUpgrade::Hide() {
  if (isClosing_) return;

  SetEnabled(false);
  isDisplayed_ = false;
  isClosing_ = true;
  // While it shrinks away the farm behind it takes the taps again.
  if (auto* group = gameObject().GetComponent<engine::CanvasGroup>()) group->SetBlocksRaycasts(false);

  layoutTween_.Kill(false);
  if (layout) {
    engine::tween::Kill(layout->gameObject());
    layoutTween_ = engine::tween::Scale(layout->transform(), 0.0f, AnimationDuration)
                       .SetEase(engine::Ease::InBack)
                       .OnComplete([this] {
                         gameObject().SetActive(false);
                         // Cleared only when the shrink ends, so a second Hide during it returns
                         // early and does not restart the animation.
                         isClosing_ = false;
                       });
  } else {
    gameObject().SetActive(false);
    isClosing_ = false;
  }

  if (upgradeButton) upgradeButton->onClick.RemoveAllListeners();
  if (automationUpgradeButton) automationUpgradeButton->onClick.RemoveAllListeners();

  moneyChanged_.Reset();
  // A site that still lives stays set, so CurrentUpgradeable keeps answering during the shrink;
  // one being destroyed is dropped here, before the pointers can dangle.
  if (SiteGone()) {
    currentUpgradeable_ = nullptr;
    currentObject_ = nullptr;
  }
}

void UIUpgrade::ShowOnBoardingHand(bool show) {
  if (onBoardingHand) onBoardingHand->SetActive(show);
}

void UIUpgrade::ShowOnBoardingCloseHand(bool show) {
  if (onBoardingCloseHand) onBoardingCloseHand->SetActive(show);
}

void UIUpgrade::Refresh() {
  if (!HasLiveSite()) return;
  for (UIUpgradeItem* row : items) {
    if (row) row->Refresh();
  }
  if (upgradeButton) upgradeButton->SetInteractable(currentUpgradeable_->CanUpgrade());
  if (upgradeText) upgradeText->SetText(UtilityValueToText::MoneySprite + currentUpgradeable_->GetUpgradePrice());
  if (automationUpgradeButton) automationUpgradeButton->SetInteractable(currentUpgradeable_->CanUpgradeAutomation());
  if (automationUpgradeText) {
    automationUpgradeText->SetText(UtilityValueToText::MoneySprite + currentUpgradeable_->GetAutomationUpgradePrice());
  }
}

void UIUpgrade::OnUpgrade() {
  if (!HasLiveSite()) return;
  // Paying raises MoneyChanged, which refreshes rows, buttons and prices.
  currentUpgradeable_->Upgrade();
  // Refresh leaves the title alone, so the new level is written here.
  ShowTitle();
  ReportRelevantTap();
}

void UIUpgrade::OnAutomationUpgrade() {
  if (!HasLiveSite()) return;
  currentUpgradeable_->UpgradeAutomation();
  // Asked again once the purchase call has returned, so the button reflects the state after it
  // even if no money change caused a refresh.
  if (automationUpgradeButton) automationUpgradeButton->SetInteractable(currentUpgradeable_->CanUpgradeAutomation());
  ReportRelevantTap();
}

void UIUpgrade::LateUpdate() {
  // The shown site is about to be freed (its farm is being replaced): close
  // before anything can reach it.
  if (isDisplayed_ && SiteGone()) Hide();
}

void UIUpgrade::OnDestroy() {
  // The tween's end and the money subscription both call back into this popup, so both are cut
  // before it goes.
  layoutTween_.Kill(false);
  moneyChanged_.Reset();
}

void UIUpgrade::ShowTitle() {
  if (!nameText || !currentUpgradeable_) return;
  // For the barn at level 3 this gives "Truck - Level 3", since Barn names itself "Truck".
  nameText->SetText(currentUpgradeable_->Name() + " - Level " + std::to_string(currentUpgradeable_->UpgradeLevel()));
}

bool UIUpgrade::SiteGone() const { return currentObject_ && currentObject_->IsDestroyed(); }

bool UIUpgrade::HasLiveSite() const { return currentUpgradeable_ && !SiteGone(); }
