#pragma once
#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/math.h"

namespace engine {
class Transform;
}
class Barn;
class FarmField;
class Farm;
class GameManager;
class OnboardingHand;
class SellerManager;
class TimedResourceField;
class UIManager;
class UIUpgrade;
class UIUpgradeTimedResources;

// The tutorial: a line of steps that leads a new player through the first
// loop (buy a field, start its farmer, send the truck, open the market,
// upgrade the field, launch a recipe). The step is kept in the saved game, so
// the tutorial resumes where the player left it. Each step runs as a routine
// that points the hand at what to tap, watches the world until the player has
// done it, reports it and moves on. It never blocks input or drives the game.
class OnboardingManager : public engine::Component {
 public:
  static constexpr int OnBoardingStart = 0;
  static constexpr int ShowTapToUnlockFirstField = 1;
  static constexpr int ShowTapToCollectResource = 2;
  static constexpr int ShowTapTruck = 3;
  static constexpr int ShowTapMarket = 4;
  static constexpr int ShowTapUpgradeField = 5;
  static constexpr int ShowClickOnUpgradeButton = 6;
  static constexpr int ShowAllUpgrades = 7;
  static constexpr int ShowTapOnTimedResourceUpgradeButton = 8;
  static constexpr int ShowTapOnTimedResourceRecipe = 9;
  static constexpr int OnBoardingCompleted = 10;

  // What the tutorial asks the player to tap now, as data. `index` is the
  // site's place in Farm::Fields() for the site kinds, the recipe slot for
  // Recipe, 0 otherwise.
  struct HandPointing {
    enum class Kind { None, SiteUnlock, SiteFarmers, Truck, Market, SiteUpgrade, PopupUpgrade, Recipe, PopupClose };
    Kind kind = Kind::None;
    int index = 0;
    bool operator==(const HandPointing&) const = default;
  };

  static OnboardingManager* Instance() { return instance_; }

  // Called by the farm at the end of its loading: starts or resumes the
  // tutorial on that farm.
  void Init(Farm* farm);
  // Moves to the next step (unless resuming) and runs the current step.
  void NextStep(bool calledOnStart);

  // The step stored in the saved game (0 when there is no saved game).
  static int CurrentStep();
  bool IsCompleted() const;

  // What the world hand points at while a step shows it (whether or not a
  // hand object is wired), else the popup whose hand is on while the popup
  // is open, else None.
  HandPointing Pointing() const;
  // The world point the world hand was last set on (its target, before the
  // hand's own offset).
  engine::Vec3 HandTargetPoint() const { return handTargetPoint_; }

  // Design data.
  bool skipOnboarding = false;
  OnboardingHand* hand = nullptr;

 protected:
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }

 private:
  static void SetCurrentStep(int value);
  static void CheckFixStep();
  // True when the farm has every site the steps point at.
  static bool CanGuide(const Farm& farm);

  void OnBoardingStartCo();
  engine::Routine ShowTapToUnlockFirstFieldCo(bool calledOnStart);
  engine::Routine ShowTapToCollectResourceCo(bool calledOnStart);
  engine::Routine ShowTapTruckCo(bool calledOnStart);
  engine::Routine ShowTapMarketCo(bool calledOnStart);
  engine::Routine ShowTapUpgradeFieldCo(bool calledOnStart);
  engine::Routine ShowClickOnUpgradeButtonCo(bool calledOnStart);
  engine::Routine ShowAllUpgradesCo(bool calledOnStart);
  engine::Routine ShowTapOnTimedResourceUpgradeButtonCo(bool calledOnStart);
  engine::Routine ShowTapOnTimedResourceRecipeCo(bool calledOnStart);
  void FinishOnBoarding(bool calledOnStart);
  // Step 7: points at the next upgrade of the field the player can pay.
  void GuideUpgrade(FarmField& field);
  // While the next purchase is not yet paid for: points at what earns the money (the first
  // field's farmers, then the truck, then the market, whichever waits for a tap), or at the
  // close button of a popup that covers them.
  void GuideEarning();
  void ShowPopupCloseHands(bool upgradePopup, bool timedPopup);

  // The farm this tutorial runs on is no longer the loaded one: its routine
  // must stop before it touches the farm's (freed) objects.
  bool FarmGone() const;
  FarmField* FirstFarmField() const;
  TimedResourceField* FirstTimedResourceField() const;
  Barn* GetBarn() const;
  SellerManager* GetSellerManager() const;
  UIUpgrade* UpgradePopup() const;
  UIUpgradeTimedResources* TimedResourcePopup() const;
  bool UpgradePopupOpen() const;
  bool TimedResourcePopupOpen() const;
  double Money() const;

  void PointHandAt(const engine::Transform* target, HandPointing pointing);
  // Glides the view to `point` unless it already stands well inside the screen.
  void BringIntoView(const engine::Vec3& point);
  void HideHand();
  static void Report(const std::string& name, int order, bool calledOnStart);

  static inline OnboardingManager* instance_ = nullptr;
  GameManager* game_ = nullptr;
  UIManager* uiManager_ = nullptr;
  Farm* farm_ = nullptr;
  HandPointing handPointing_;  // what the world hand was last set on
  engine::Vec3 handTargetPoint_{0.0f};
  bool handShown_ = false;
};
