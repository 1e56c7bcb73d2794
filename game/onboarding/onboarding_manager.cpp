// Sections:
//   the saved step and the start
//   the steps
//   the farm, the popups and the hand

#include "game/onboarding/onboarding_manager.h"

#include "engine/camera/camera.h"
#include "engine/scene/game_object.h"
#include "game/analytics/studio_analytics.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/input/camera_controller.h"
#include "game/onboarding/onboarding_hand.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/field.h"
#include "game/sites/plot.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"

namespace {

// Every step opens with this pause; a step resumed at start or restarted by a
// fallback only waits for the next frame.
engine::WaitForSeconds StepDelay(bool calledOnStart) { return engine::WaitForSeconds(calledOnStart ? 0.0f : 0.5f); }

// A popup's hand counts as shown while the popup is open and the hand is on.
template <class Popup>
bool PopupHandShown(const Popup* popup) {
  return popup && popup->IsActiveAndEnabled() && popup->onBoardingHand && popup->onBoardingHand->ActiveInHierarchy();
}

template <class Popup>
bool PopupCloseHandShown(const Popup* popup) {
  return popup && popup->IsActiveAndEnabled() && popup->onBoardingCloseHand && popup->onBoardingCloseHand->ActiveInHierarchy();
}

}  // namespace

// --- the saved step and the start ----------------------------------------------------------------

int OnboardingManager::CurrentStep() {
  const SaveContainer* container = SaveManager::SaveContainer();
  return container ? container->progression.onBoardingStep : OnBoardingStart;
}

void OnboardingManager::SetCurrentStep(int value) {
  // Written into the record only: the next save of the game stores it.
  if (SaveContainer* container = SaveManager::SaveContainer()) container->progression.onBoardingStep = value;
}

bool OnboardingManager::IsCompleted() const { return skipOnboarding || CurrentStep() > ShowTapOnTimedResourceRecipe; }

void OnboardingManager::CheckFixStep() {
  // Both steps play inside a popup, which a restart has closed: go back to
  // the step that opens it.
  if (CurrentStep() == ShowClickOnUpgradeButton) SetCurrentStep(ShowTapUpgradeField);
  if (CurrentStep() == ShowTapOnTimedResourceRecipe) SetCurrentStep(ShowTapOnTimedResourceUpgradeButton);
}

bool OnboardingManager::CanGuide(const Farm& farm) {
  return !farm.FarmFields().empty() && farm.Fields().size() >= 2 && !farm.TimedResourceFields().empty() &&
         farm.GetBarn() && farm.GetBarn()->GetTruck() && farm.GetSellerManager();
}

void OnboardingManager::Init(Farm* farm) {
  // A farm loaded while a step runs replaces the one that step watches.
  StopAllRoutines();
  HideHand();

  CheckFixStep();
  game_ = GameManager::Instance();
  uiManager_ = UIManager::Instance();
  farm_ = farm;

  if (skipOnboarding) {
    SetCurrentStep(OnBoardingCompleted);
    return;
  }
  if (CurrentStep() >= OnBoardingCompleted) return;
  // A farm without the sites the steps point at cannot play the tutorial: it
  // is left as it is and the step kept for a farm that can.
  if (!farm || !CanGuide(*farm)) {
    farm_ = nullptr;
    return;
  }

  // Each part is hidden only while the step that brings it back is still
  // ahead: a part that step has shown stays shown, or a relaunch after it
  // would hide it for good (no later step shows it again).
  const int step = CurrentStep();
  if (step < ShowTapTruck) GetBarn()->HideTruck();
  if (step <= ShowTapTruck) GetSellerManager()->HideSeller();
  if (step <= ShowAllUpgrades) {
    farm->Fields()[1]->ForceHideUI();
    GetBarn()->ShowUpgradeButton(false);
    GetSellerManager()->ShowUpgradeButton(false);
  }

  NextStep(true);
}

// --- the steps -----------------------------------------------------------------------------------

void OnboardingManager::NextStep(bool calledOnStart) {
  if (!calledOnStart) SetCurrentStep(CurrentStep() + 1);
  switch (CurrentStep()) {
    case OnBoardingStart:
      OnBoardingStartCo();
      break;
    case ShowTapToUnlockFirstField:
      StartRoutine(ShowTapToUnlockFirstFieldCo(calledOnStart));
      break;
    case ShowTapToCollectResource:
      StartRoutine(ShowTapToCollectResourceCo(calledOnStart));
      break;
    case ShowTapTruck:
      StartRoutine(ShowTapTruckCo(calledOnStart));
      break;
    case ShowTapMarket:
      StartRoutine(ShowTapMarketCo(calledOnStart));
      break;
    case ShowTapUpgradeField:
      StartRoutine(ShowTapUpgradeFieldCo(calledOnStart));
      break;
    case ShowClickOnUpgradeButton:
      StartRoutine(ShowClickOnUpgradeButtonCo(calledOnStart));
      break;
    case ShowAllUpgrades:
      StartRoutine(ShowAllUpgradesCo(calledOnStart));
      break;
    case ShowTapOnTimedResourceUpgradeButton:
      StartRoutine(ShowTapOnTimedResourceUpgradeButtonCo(calledOnStart));
      break;
    case ShowTapOnTimedResourceRecipe:
      StartRoutine(ShowTapOnTimedResourceRecipeCo(calledOnStart));
      break;
    default:
      break;
  }
}

void OnboardingManager::OnBoardingStartCo() {
  Report("OnboardingStarted", OnBoardingStart, false);
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapToUnlockFirstFieldCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  FarmField* field = FirstFarmField();
  PointHandAt(field->UnlockButtonTransform(), {HandPointing::Kind::SiteUnlock, field->Index()});
  while (!field->IsUnlocked()) {
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("FirstFieldBought", ShowTapToUnlockFirstField, calledOnStart);
  HideHand();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapToCollectResourceCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  FarmField* field = FirstFarmField();
  PointHandAt(field->FarmerTransform(), {HandPointing::Kind::SiteFarmers, field->Index()});
  while (!field->Collecting()) {
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("FarmerClicked", ShowTapToCollectResource, calledOnStart);
  // The truck is shown only once there is something for it to take; until then the hand
  // stays with the farmers.
  while (!(field->CurrentStockValue() > 0.0)) {
    GuideEarning();
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  HideHand();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapTruckCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  Barn* barn = GetBarn();
  barn->SpawnTruck();
  co_await engine::WaitForSeconds(0.25f);
  if (FarmGone()) co_return;
  const Truck* truck = barn->GetTruck();
  PointHandAt(barn->StartTruckPath(), {HandPointing::Kind::Truck, 0});
  while (!truck->IsDriving()) {
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("TruckClicked", ShowTapTruck, calledOnStart);
  // While the truck tours, the hand shows the farmers when they wait, else stays on the truck.
  while (!(barn->CurrentLoad() > 0.0)) {
    GuideEarning();
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  HideHand();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapMarketCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  SellerManager* market = GetSellerManager();
  market->SpawnFirstSeller();
  co_await engine::WaitForSeconds(0.25f);
  if (FarmGone()) co_return;
  PointHandAt(market->SellerTransform(), {HandPointing::Kind::Market, 0});
  while (!market->IsCollecting()) {
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("SellerClicked", ShowTapMarket, calledOnStart);
  // The upgrade step needs money to spend: the hand plays the loop until the first sale.
  while (!(Money() >= 1.0)) {
    GuideEarning();
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  HideHand();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapUpgradeFieldCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  FarmField* field = FirstFarmField();
  PointHandAt(field->UpgradeButtonTransform(), {HandPointing::Kind::SiteUpgrade, field->Index()});
  while (!UpgradePopupOpen()) {
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("WorldUpgradeButtonClicked", ShowTapUpgradeField, calledOnStart);
  HideHand();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowClickOnUpgradeButtonCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  FarmField* field = FirstFarmField();
  if (UIUpgrade* popup = UpgradePopup()) popup->ShowOnBoardingHand(true);
  // The level is tested before the popup: buying and closing in one frame
  // still counts as bought.
  while (field->UpgradeLevel() < 2) {
    if (!UpgradePopupOpen()) {
      // Closed without buying: point at the upgrade button again. The
      // popup's hand stays on, so it shows when the popup reopens.
      SetCurrentStep(ShowTapUpgradeField);
      NextStep(true);
      co_return;
    }
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("FirstFieldUpgradeBought", ShowClickOnUpgradeButton, calledOnStart);
  if (UIUpgrade* popup = UpgradePopup()) popup->ShowOnBoardingHand(false);
  NextStep(false);
}

engine::Routine OnboardingManager::ShowAllUpgradesCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  FarmField* field = FirstFarmField();
  // The hand leads to each upgrade the player can pay: the field's upgrade
  // button, then the popup's upgrade button while the popup is open on it.
  while (field->UpgradeLevel() < 5) {
    GuideUpgrade(*field);
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  if (UIUpgrade* popup = UpgradePopup()) popup->ShowOnBoardingHand(false);
  ShowPopupCloseHands(false, false);
  HideHand();
  Report("FiveFieldUpgradeBought", ShowAllUpgrades, calledOnStart);
  GetBarn()->ShowUpgradeButton(true);
  GetSellerManager()->ShowUpgradeButton(true);
  farm_->Fields()[1]->ForceShowUI();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapOnTimedResourceUpgradeButtonCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  TimedResourceField* building = FirstTimedResourceField();
  // The hand shows the building's unlock button whenever the player can pay
  // it; the building bought, it shows its upgrade button.
  while (!building->IsUnlocked()) {
    // Not while a popup covers the farm: the tap would land on the popup.
    const bool canBuy = building->UnlockButtonShown() && building->ui && building->ui->gameObject().ActiveInHierarchy() &&
                        Money() >= building->UnlockCost() && !UpgradePopupOpen() && !TimedResourcePopupOpen();
    const HandPointing unlock{HandPointing::Kind::SiteUnlock, building->Index()};
    if (canBuy) {
      ShowPopupCloseHands(false, false);
      if (!handShown_ || handPointing_ != unlock) PointHandAt(building->UnlockButtonTransform(), unlock);
    } else if (Money() >= building->UnlockCost() && (UpgradePopupOpen() || TimedResourcePopupOpen())) {
      // Paid for, but a popup covers the button: out of the popup first.
      if (handShown_) HideHand();
      ShowPopupCloseHands(UpgradePopupOpen(), TimedResourcePopupOpen());
    } else if (Money() < building->UnlockCost()) {
      GuideEarning();
    } else if (handShown_) {
      HideHand();
    }
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  ShowPopupCloseHands(false, false);
  HideHand();
  PointHandAt(building->UpgradeButtonTransform(), {HandPointing::Kind::SiteUpgrade, building->Index()});
  while (!TimedResourcePopupOpen()) {
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("TimedResourceUpgradeButtonClicked", ShowTapOnTimedResourceUpgradeButton, calledOnStart);
  HideHand();
  NextStep(false);
}

engine::Routine OnboardingManager::ShowTapOnTimedResourceRecipeCo(bool calledOnStart) {
  co_await StepDelay(calledOnStart);
  if (FarmGone()) co_return;
  TimedResourceField* building = FirstTimedResourceField();
  if (UIUpgradeTimedResources* popup = TimedResourcePopup()) popup->ShowOnBoardingHand(true);
  while (!building->IsFirstRecipeLaunched()) {
    if (!TimedResourcePopupOpen()) {
      // Closed without cooking: back to the building's upgrade button.
      SetCurrentStep(ShowTapOnTimedResourceUpgradeButton);
      NextStep(true);
      co_return;
    }
    co_await engine::NextFrame();
    if (FarmGone()) co_return;
  }
  Report("TapOnFirstRecipe", ShowTapOnTimedResourceRecipe, calledOnStart);
  if (UIUpgradeTimedResources* popup = TimedResourcePopup()) popup->ShowOnBoardingHand(false);
  FinishOnBoarding(calledOnStart);
}

void OnboardingManager::GuideUpgrade(FarmField& field) {
  UIUpgrade* popup = UpgradePopup();
  const bool affordable = field.CanUpgrade();
  if (UpgradePopupOpen()) {
    if (handShown_) HideHand();
    const bool onField = popup->Current() == &field;
    if (popup->onBoardingHand && popup->onBoardingHand->ActiveSelf() != (onField && affordable)) {
      popup->ShowOnBoardingHand(onField && affordable);
    }
    // Nothing to buy in it: the way out, to what earns the money.
    ShowPopupCloseHands(!(onField && affordable), false);
    return;
  }
  ShowPopupCloseHands(false, false);
  const HandPointing upgrade{HandPointing::Kind::SiteUpgrade, field.Index()};
  if (affordable) {
    if (!handShown_ || handPointing_ != upgrade) PointHandAt(field.UpgradeButtonTransform(), upgrade);
  } else {
    GuideEarning();
  }
}

void OnboardingManager::GuideEarning() {
  if (UpgradePopupOpen() || TimedResourcePopupOpen()) {
    if (handShown_) HideHand();
    ShowPopupCloseHands(UpgradePopupOpen(), TimedResourcePopupOpen());
    return;
  }
  ShowPopupCloseHands(false, false);
  FarmField* field = FirstFarmField();
  Barn* barn = GetBarn();
  SellerManager* market = GetSellerManager();
  const Truck* truck = barn->GetTruck();
  Plot* ripe = nullptr;
  const bool farmersWait = !field->IsAutomatized() && !field->Collecting() && field->FarmerTransform() &&
                           field->TryGetNearestCollectablePlot(*field->FarmerTransform(), ripe);
  double fieldStock = 0.0;
  for (const Field* site : farm_->Fields()) {
    if (site->IsUnlocked()) fieldStock += site->CurrentStockValue();
  }
  const bool truckWaits = truck && truck->gameObject().ActiveInHierarchy() && truck->IsInteractable() &&
                          !truck->Automatized() && !truck->IsDriving() && fieldStock > 0.0;
  const bool marketWaits = market->IsInteractable() && !market->IsAutomatized() && !market->IsCollecting() &&
                           barn->CurrentLoad() > 0.0;
  const HandPointing farmers{HandPointing::Kind::SiteFarmers, field->Index()};
  const HandPointing truckTap{HandPointing::Kind::Truck, 0};
  const HandPointing marketTap{HandPointing::Kind::Market, 0};
  auto point = [this](const engine::Transform* at, HandPointing p) {
    if (!handShown_ || handPointing_ != p) PointHandAt(at, p);
  };
  if (farmersWait) {
    point(field->FarmerTransform(), farmers);
  } else if (truckWaits) {
    point(barn->StartTruckPath(), truckTap);
  } else if (marketWaits) {
    point(market->SellerTransform(), marketTap);
  } else if (!handShown_ || (handPointing_ != farmers && handPointing_ != truckTap && handPointing_ != marketTap)) {
    // All three at work: the hand waits on the farmers, the first to be tapped again.
    point(field->FarmerTransform(), farmers);
  }
}

void OnboardingManager::ShowPopupCloseHands(bool upgradePopup, bool timedPopup) {
  UIUpgrade* up = UpgradePopup();
  if (up && up->onBoardingCloseHand && up->onBoardingCloseHand->ActiveSelf() != upgradePopup) {
    up->ShowOnBoardingCloseHand(upgradePopup);
  }
  UIUpgradeTimedResources* timed = TimedResourcePopup();
  if (timed && timed->onBoardingCloseHand && timed->onBoardingCloseHand->ActiveSelf() != timedPopup) {
    timed->ShowOnBoardingCloseHand(timedPopup);
  }
}

void OnboardingManager::FinishOnBoarding(bool /*calledOnStart*/) {
  SetCurrentStep(OnBoardingCompleted);
  if (CameraController* camera = CameraController::Instance()) camera->ShowInGameCamera();
}

// --- the farm, the popups and the hand -----------------------------------------------------------

OnboardingManager::HandPointing OnboardingManager::Pointing() const {
  if (handShown_ && !FarmGone()) return handPointing_;
  if (PopupHandShown(UpgradePopup())) return {HandPointing::Kind::PopupUpgrade, 0};
  if (PopupHandShown(TimedResourcePopup())) return {HandPointing::Kind::Recipe, 0};
  if (PopupCloseHandShown(UpgradePopup()) || PopupCloseHandShown(TimedResourcePopup())) {
    return {HandPointing::Kind::PopupClose, 0};
  }
  return {};
}

bool OnboardingManager::FarmGone() const { return !farm_ || Farm::Current() != farm_; }

FarmField* OnboardingManager::FirstFarmField() const { return farm_->FarmFields().front(); }

TimedResourceField* OnboardingManager::FirstTimedResourceField() const {
  return farm_->TimedResourceFields().front();
}

Barn* OnboardingManager::GetBarn() const { return farm_->GetBarn(); }

SellerManager* OnboardingManager::GetSellerManager() const { return farm_->GetSellerManager(); }

UIUpgrade* OnboardingManager::UpgradePopup() const { return uiManager_ ? uiManager_->GetUIUpgrade() : nullptr; }

UIUpgradeTimedResources* OnboardingManager::TimedResourcePopup() const {
  return uiManager_ ? uiManager_->GetUIUpgradeTimedResource() : nullptr;
}

bool OnboardingManager::UpgradePopupOpen() const {
  const UIUpgrade* popup = UpgradePopup();
  return popup && popup->IsActiveAndEnabled();
}

bool OnboardingManager::TimedResourcePopupOpen() const {
  const UIUpgradeTimedResources* popup = TimedResourcePopup();
  return popup && popup->IsActiveAndEnabled();
}

double OnboardingManager::Money() const {
  if (game_) return game_->Money();
  const SaveContainer* container = SaveManager::SaveContainer();
  return container ? container->progression.money : 0.0;
}

void OnboardingManager::PointHandAt(const engine::Transform* target, HandPointing pointing) {
  handPointing_ = pointing;
  handShown_ = true;
  if (target) {
    handTargetPoint_ = target->Position();
    BringIntoView(handTargetPoint_);
  }
  if (!hand) return;
  hand->SetTarget(target);
  hand->ShowTap();
}

void OnboardingManager::BringIntoView(const engine::Vec3& point) {
  // What the hand points at must be seen whole, not at the screen's edge:
  // the view glides along the line to it unless it already stands well in.
  CameraController* controller = CameraController::Instance();
  const engine::Camera* camera = engine::Camera::Main();
  if (!controller || !camera) return;
  // Only the place along the line can change: across it the view stays.
  const engine::Vec3 p = camera->WorldToScreenPoint(point);
  const bool across = controller->LineAcross();
  const float at = across ? p.x : p.y;
  const float span = across ? camera->PixelWidth() : camera->PixelHeight();
  constexpr float kMargin = 0.2f;
  if (p.z > 0.0f && at >= kMargin * span && at <= (1.0f - kMargin) * span) return;
  controller->Focus(point.x);
}

void OnboardingManager::HideHand() {
  handShown_ = false;
  if (hand) hand->Hide();
}

void OnboardingManager::Report(const std::string& name, int order, bool calledOnStart) {
  // A step resumed at start or restarted by a fallback completes silently.
  if (calledOnStart) return;
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->TrackOnboarding(name, order);
}
