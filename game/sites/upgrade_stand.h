#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "game/sites/upgrade_track.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class UpgradeArrowAnimation;
class WorldButton;

// A site that stands on the farm from the start and is only upgraded: the
// barn and the market. Its upgrade stand is one part (unlockedPart) holding
// the upgrade button with its arrow and the level label; the tutorial shows
// the stand when the site's turn comes.
class UpgradeStand : public engine::Component, public UpgradeTrack {
 public:
  // Shows the stand popping in (the button takes presses once it is full
  // size) or hides it at once.
  void ShowUpgradeButton(bool show);
  // Bound to the upgrade button: opens the upgrade popup on this site.
  void OnClick_ShowUpgradeButton();

  std::string Icon() const override { return icon; }
  const std::vector<UpgradeInfo>& UpgradeInfos() const override { return upgradesInfo; }

  // Design data.
  std::string icon;
  std::vector<UpgradeInfo> upgradesInfo;
  engine::GameObject* automationManager = nullptr;  // shown while automated
  engine::GameObject* unlockedPart = nullptr;       // holds the upgrade button
  WorldButton* upgradeButton = nullptr;
  UpgradeArrowAnimation* arrow = nullptr;
  engine::Text* levelText = nullptr;

 protected:
  UpgradeStand(int maxLevel, std::string defaultIcon) : UpgradeTrack(maxLevel), icon(std::move(defaultIcon)) {}

  // Hides the automation look until the record says otherwise.
  void Awake() override;
  void OnDestroy() override;
  // "Level\n<level>" on the stand's label.
  void ShowLevel();
  void ShowUpgradeArrow(bool show) override;

 private:
  engine::TweenHandle unlockedPartTween_;
};
