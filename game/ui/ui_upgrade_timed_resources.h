#pragma once
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"
#include "game/sites/upgrade.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine
class TimedResourceField;
class UITimedResourceSlot;

// One upgrade line of the timed-resource popup: its icon and name, the
// building's current value and what the next level adds.
class UITimedUpgradeRow : public engine::Component {
 public:
  void Initialise(const IUpgradeable* upgradeable, const UpgradeInfo& upgradeInfo);
  // Rewrites the two values, while the row is shown.
  void Refresh();
  void Clear() { _currentUpgradeable = nullptr; }

  // Design data.
  engine::Image* icon = nullptr;
  engine::Text* upgradeText = nullptr;
  engine::Text* currentValueText = nullptr;
  engine::Text* addedValueText = nullptr;

 private:
  UpgradeInfo _currentUpgradeInfo;
  const IUpgradeable* _currentUpgradeable = nullptr;
};

// The popup of a timed-resource building: the upgrade popup's title, icon,
// rows, upgrade and automation buttons, plus a header picture and one card
// per recipe slot. While open it refreshes on every change of money and on
// every completion of a recipe of its building.
//
// The building's upgrade button calls Initialise(building) then
// Show(building); the close control calls Hide.
class UIUpgradeTimedResources : public engine::Component {
 public:
  static constexpr float AnimationDuration = 0.4f;

  // Sets the building and its cards up. Ignored while the popup is open, so
  // the building shown stays the one shown.
  void Initialise(TimedResourceField* field);
  // Opens the popup on the building; nothing while it is open.
  void Show(IUpgradeable* upgradeable);
  // Closes it (shrinking for 0.4 s) and clears the cards; nothing while closing.
  void Hide();
  // The tutorial's hand over the first card.
  void ShowOnBoardingHand(bool show);

  bool IsShown() const { return _isDisplayed; }
  bool IsClosing() const { return _isClosing; }
  IUpgradeable* Current() const { return _currentUpgradeable; }
  IUpgradeable* CurrentUpgradeable() const { return _currentUpgradeable; }
  TimedResourceField* CurrentTimedResourceField() const { return _currentTimedResourceField; }
  // "{name} - Level {level}" of the building shown.
  std::string Title() const;

  // Design data.
  engine::RectTransform* layout = nullptr;  // the body; its scale animates opening and closing
  engine::Text* nameText = nullptr;
  engine::Image* icon = nullptr;
  std::vector<UITimedUpgradeRow*> items;
  engine::Button* upgradeButton = nullptr;
  engine::Text* upgradeText = nullptr;
  engine::Button* automationUpgradeButton = nullptr;
  engine::Text* automationUpgradeText = nullptr;
  engine::GameObject* onBoardingHand = nullptr;
  engine::Image* topBackground = nullptr;
  std::vector<UITimedResourceSlot*> slots;  // in slot order
  engine::Button* closeButton = nullptr;    // bound to Hide by the builder

 protected:
  void OnDestroy() override;

 private:
  // Rows, buttons, price texts, then the cards.
  void Refresh();
  void RefreshSlots();
  void OnUpgrade();
  void OnAutomationUpgrade();
  void OnRecipeCompleted(int index);

  IUpgradeable* _currentUpgradeable = nullptr;
  TimedResourceField* _currentTimedResourceField = nullptr;
  bool _isDisplayed = false;
  bool _isClosing = false;
  engine::Subscription moneyChanged_;
  engine::Subscription recipeCompleted_;
};
