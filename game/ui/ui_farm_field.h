#pragma once
#include "engine/audio/sounds.h"
#include <string>

#include "engine/event/event.h"
#include "engine/scene/component.h"

namespace engine {
class Text;
}
class WorldButton;
class UpgradeArrowAnimation;

// The label standing beside a site: its number, the unlock button with the
// price, and once bought the upgrade button, level, arrow and stock line.
class UIFarmField : public engine::Component {
 public:
  void Init(int i, const std::string& resourceSprite);
  void ShowLockState();
  void HideUnlockButton();
  void ShowUnlockedState();
  void ShowUpgradeArrow(bool show);
  void UpdateStockCount(double value);
  void UpdateLevel(int value);
  // The unlock price; from now on the unlock button follows the money: its
  // own look while the money covers the price, unlockMeshOff (grey) while not,
  // changed the moment the money changes.
  void UpdateCost(double value);
  // The unlock button shows the price as affordable.
  bool UnlockAffordable() const { return affordable_; }
  engine::Transform* UpgradeButtonTransform() const;
  engine::Transform* UnlockButtonTransform() const;
  const std::string& StockResource() const { return stockResource_; }

  // Design data.
  engine::Text* index = nullptr;
  engine::GameObject* lockedCanvas = nullptr;
  WorldButton* unlockButton = nullptr;
  engine::Text* costText = nullptr;
  std::string unlockMeshOff = "button_unlock_off";
  engine::GameObject* unlockedCanvas = nullptr;
  WorldButton* upgradeButton = nullptr;
  UpgradeArrowAnimation* arrow = nullptr;
  engine::Text* levelText = nullptr;
  engine::GameObject* stockValueGo = nullptr;
  engine::Text* stockText = nullptr;
  // The picture of the site's resource before the stock's value.
  engine::Text* stockIcon = nullptr;
  // Shown while the stock waiting is more than two truck loads: the truck
  // cannot keep up with the site.
  engine::GameObject* pileBadge = nullptr;
  // What is heard when the stock grows: a harvest, or a recipe done.
  engine::audio::Effect stockSound = engine::audio::Effect::Harvest;

 protected:
  void Awake() override;
  void OnDestroy() override { moneyChanged_.Reset(); }
  // The truck's load grows with the barn's level: the badge follows both.
  void LateUpdate() override;

 private:
  double stockValue_ = 0.0;
  bool stockShown_ = false;
  bool piled_ = false;
  std::string stockResource_;
  void RefreshUnlockLook();
  double cost_ = 0.0;
  bool affordable_ = true;
  std::string unlockMeshOn_;  // the button's own look, taken when the price first comes
  engine::Subscription moneyChanged_;
};
