#pragma once
#include "engine/scene/component.h"

namespace engine {
class EventSystem;
}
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
// event system the game switches off while it loads.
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
  UIHudBar* hudBar = nullptr;              // the bar along the top that holds the money counter
  UISettingsPanel* settingsPanel = nullptr;
  UINotice* notice = nullptr;  // the notice line under the bar
  UIPanelLayout* panelLayout = nullptr;  // the canvas and the popups, upright or turned

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static inline UIManager* instance_ = nullptr;
};
