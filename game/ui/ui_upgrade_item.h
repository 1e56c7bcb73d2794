#pragma once
#include "engine/scene/component.h"
#include "game/sites/upgrade.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// One row of the upgrade popup: an upgrade line's icon and name, its value at
// the current level and what the next level adds.
class UIUpgradeItem : public engine::Component {
 public:
  // Shows `upgradeInfo` of `upgradeable` and remembers both for Refresh.
  void Initialise(IUpgradeable* upgradeable, const UpgradeInfo& upgradeInfo);
  // Re-reads the two value texts while the row is active; an inactive row
  // (a line the shown site does not have) is left alone.
  void Refresh();

  IUpgradeable* CurrentUpgradeable() const { return currentUpgradeable_; }
  const UpgradeInfo& CurrentUpgradeInfo() const { return currentUpgradeInfo_; }

  // Design data.
  engine::Image* icon = nullptr;
  engine::Text* upgradeText = nullptr;
  engine::Text* currentValueText = nullptr;
  engine::Text* addedValueText = nullptr;

 private:
  void ShowValues();

  UpgradeInfo currentUpgradeInfo_;
  IUpgradeable* currentUpgradeable_ = nullptr;
};
