#pragma once
#include <string>
#include <vector>

#include "engine/event/event.h"
#include "engine/scene/component.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine
class IUpgradeable;
class UIUpgradeItem;

// The popup in which the player levels up a site (a crop field, the barn, the
// market) and buys its automation: a title with name and level, the site's
// icon, one row per upgrade line, and the two purchase buttons with their
// prices. While open it refreshes on every change of money. A timed-resource
// building has its own popup, the subclass UIUpgradeTimedResources.
//
// States: Hidden (component disabled, object inactive) -> Show -> Open
// (enabled, active) -> Hide -> Closing (disabled, still active while the body
// shrinks) -> Hidden. "Open" for other code means active and enabled.
class UIUpgrade : public engine::Component {
 public:
  static constexpr float AnimationDuration = 0.4f;

  // Opens the popup on `upgradeable`; does nothing while it is open.
  virtual void Show(IUpgradeable* upgradeable);
  // Closes the popup; does nothing while it is already closing.
  virtual void Hide();
  // The tutorial's pointing hand inside the popup.
  void ShowOnBoardingHand(bool show);
  // The tutorial's hand on the close button.
  void ShowOnBoardingCloseHand(bool show);

  bool IsShown() const { return isDisplayed_; }
  bool IsClosing() const { return isClosing_; }
  // The site shown while the popup is open, else nullptr.
  IUpgradeable* Current() const { return isDisplayed_ ? currentUpgradeable_ : nullptr; }
  // The site last shown (kept while the popup closes).
  IUpgradeable* CurrentUpgradeable() const { return currentUpgradeable_; }

  // Design data.
  engine::RectTransform* layout = nullptr;  // the body; scaled in and out
  engine::Text* nameText = nullptr;
  engine::Image* icon = nullptr;
  std::vector<UIUpgradeItem*> items;  // rows, in display order
  engine::Button* upgradeButton = nullptr;
  engine::Text* upgradeText = nullptr;
  engine::Button* automationUpgradeButton = nullptr;
  engine::Text* automationUpgradeText = nullptr;
  engine::GameObject* onBoardingHand = nullptr;
  engine::GameObject* onBoardingCloseHand = nullptr;
  engine::Button* closeButton = nullptr;  // bound to Hide by whoever builds the popup

 protected:
  // Rows, buttons and price texts from the current site.
  virtual void Refresh();
  // Click handlers of the two purchase buttons.
  virtual void OnUpgrade();
  virtual void OnAutomationUpgrade();

  void LateUpdate() override;
  void OnDestroy() override;

  // A site is set and its object is not being destroyed: only then may the
  // popup read it or buy from it.
  bool HasLiveSite() const;

 private:
  void ShowTitle();
  // True when the shown site's object is being destroyed (a farm switch).
  bool SiteGone() const;

  IUpgradeable* currentUpgradeable_ = nullptr;
  const engine::GameObject* currentObject_ = nullptr;  // the site's object, when it is a component
  bool isDisplayed_ = false;
  bool isClosing_ = false;
  engine::Subscription moneyChanged_;
  engine::TweenHandle layoutTween_;
};
