#pragma once
#include "engine/audio/sounds.h"
#include <string>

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
  void UpdateCost(double value);
  engine::Transform* UpgradeButtonTransform() const;
  engine::Transform* UnlockButtonTransform() const;
  const std::string& StockResource() const { return stockResource_; }

  // Design data.
  engine::Text* index = nullptr;
  engine::GameObject* lockedCanvas = nullptr;
  WorldButton* unlockButton = nullptr;
  engine::Text* costText = nullptr;
  engine::GameObject* unlockedCanvas = nullptr;
  WorldButton* upgradeButton = nullptr;
  UpgradeArrowAnimation* arrow = nullptr;
  engine::Text* levelText = nullptr;
  engine::GameObject* stockValueGo = nullptr;
  engine::Text* stockText = nullptr;
  // What is heard when the stock grows: a harvest, or a recipe done.
  engine::audio::Effect stockSound = engine::audio::Effect::Harvest;

 protected:
  void Awake() override;

 private:
  double stockValue_ = 0.0;
  bool stockShown_ = false;
  std::string stockResource_;
};
