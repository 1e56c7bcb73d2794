#pragma once
#include "engine/event/event.h"
#include "engine/scene/component.h"

namespace engine {
class EventSystem;
}
class UIFarmSwitcher;
class UIGoalStrip;
class UIHudBar;
class UIItem;
class UINotice;
class UIPanelLayout;
class UISettingsPanel;
class UITransition;
class UIOfflineRewardPopup;
class UIUpgrade;
class UIUpgradeTimedResources;

// Holds the screen interface: money counter, popups, transition, and the UI
// event system the game switches off while it loads. It answers the game's farm
// moments (`FarmScreen`): the cover, the money shown, the taps switched off.
class UIManager : public engine::Component {
 public:
  static UIManager* Instance() { return instance_; }

  UIItem* MoneyItem() const { return moneyItem; }
  UIOfflineRewardPopup* UIOfflineReward() const { return uiOfflineRewardPopup; }
  UITransition* GetUITransition() const { return uiTransition; }
  UIUpgrade* GetUIUpgrade() const { return uiUpgrade; }
  UIUpgradeTimedResources* GetUIUpgradeTimedResource() const { return uiUpgradeTimedResource; }
  engine::EventSystem& EventSystem() const;

  // Design-time references.
  UIItem* moneyItem = nullptr;
  UIOfflineRewardPopup* uiOfflineRewardPopup = nullptr;
  UITransition* uiTransition = nullptr;
  UIUpgrade* uiUpgrade = nullptr;
  UIUpgradeTimedResources* uiUpgradeTimedResource = nullptr;
  UIHudBar* hudBar = nullptr;
  UIFarmSwitcher* farmSwitcher = nullptr;  // in the top bar, once a second farm is bought              // the bar along the top that holds the money counter
  UISettingsPanel* settingsPanel = nullptr;
  UINotice* notice = nullptr;  // the notice line under the bar
  UIGoalStrip* goalStrip = nullptr;  // the next purchase, under the bar once the tutorial is done
  UIPanelLayout* panelLayout = nullptr;  // the canvas and the popups, upright or turned

 protected:
  void Awake() override;
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  engine::Subscription coverStep_;
  engine::Subscription moneyShown_;
  engine::Subscription tapsEnabled_;
  static inline UIManager* instance_ = nullptr;
};
