/*
 * Reads the running game into one plain snapshot for the bots to decide on and the recorder to
 * compare. Observe starts from a view with default values and fills in what it finds, going from
 * the game manager to the current farm, its fields, barn, truck and market, and then to the
 * popups. Each field goes through ViewOf, which brings crops and buildings into the same shape.
 * Parts that are absent keep their defaults, so a view can be taken before a farm is there. The
 * pointers in a view refer to live game objects and must not be used after that game has quit.
 */
#include "apps/sim/bots/farm_view.h"

#include <algorithm>

#include "apps/sim/sim_driver.h"

#include "engine/input/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "game/core/farm.h"
#include "game/core/farm_sign.h"
#include "game/ui/ui_farm_switcher.h"
#include "game/core/game_manager.h"
#include "game/input/world_button.h"
#include "game/onboarding/onboarding_manager.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/farm_field_data.h"
#include "game/sites/recipe_data.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_farm_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_timed_resource_slot.h"
#include "game/ui/ui_transition.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/barn.h"
#include "game/workers/farmer.h"
#include "game/workers/seller.h"
#include "game/workers/seller_manager.h"
#include "game/workers/truck.h"
#include "engine/time/time.h"

namespace bots {

namespace {

// Accepts null, so callers can pass a button that was never set.
bool Shown(const engine::Component* c) { return c && c->gameObject().ActiveInHierarchy(); }

// Stricter than Shown: a button that is visible but disabled, as Interactable reports it, does not
// count.
bool Tappable(const engine::Button* b) { return b && b->gameObject().ActiveInHierarchy() && b->Interactable(); }

double CropRate(const FarmField& f, int level) {
  if (!f.farmFieldData) return 0.0;
  // Price times plots times farmers times 0.125: a price of 4 with 6 plots and 2 farmers gives 6
  // per second. The level is a parameter, so the same formula serves the next level too.
  return f.farmFieldData->GetCurrentResourcePrice(level) * FarmFieldData::GetNumberOfPlot(level) *
         FarmFieldData::GetNumberOfFarmer(level) * 0.125;
}

SiteView ViewOf(const Field& f) {
  SiteView s;
  s.index = f.Index();
  s.name = f.Name();
  s.bought = f.IsUnlocked();
  s.automated = f.IsAutomatized();
  s.level = f.UpgradeLevel();
  s.stock = f.CurrentStockValue();
  s.unlockShown = !s.bought && f.ui && Shown(f.ui->unlockButton);
  s.upgradeShown = s.bought && f.ui && Shown(f.ui->upgradeButton);
  // Lets a view be matched with `popupSite` by address, to tell whose popup is open.
  s.upgradeable = &f;
  s.stopX = f.VanCollectStop() ? f.VanCollectStop()->Position().x : 0.0;
  if (const auto* crop = dynamic_cast<const FarmField*>(&f)) {
    s.crop = true;
    s.unlockCost = crop->farmFieldData ? crop->farmFieldData->BasePrice() : 0.0;
    s.upgradeCost = crop->CurrentUpgradePrice();
    s.automationCost = crop->farmFieldData ? crop->farmFieldData->AutomationUpgradePrice() : 0.0;
    // A crop is automated as a whole, so something is left exactly until that is done; buildings
    // count slots instead.
    s.automationLeft = !s.automated;
    s.rate = CropRate(*crop, s.level);
    s.nextRate = CropRate(*crop, s.level + 1);
    // Only the first farmer is asked; others may be waiting while this is false.
    s.idle = s.bought && !crop->Farmers().empty() &&
             crop->Farmers().front()->WorkerBehaviour() == Worker::WorkerBehaviourType::Waiting;
  } else if (const auto* timed = dynamic_cast<const TimedResourceField*>(&f)) {
    s.crop = false;
    s.unlockCost = timed->UnlockCost();
    s.upgradeCost = timed->CurrentUpgradePrice();
    s.slotsAutomated = timed->NumberOfRecipeAutomatized();
    s.ovens = static_cast<int>(timed->ovens.size());
    // The limit is the smaller of the ovens and the allowed number of automations. With three
    // ovens and two slots automated, one is left if the allowed number is at least three.
    s.automationLeft = s.slotsAutomated < std::min(s.ovens, TimedResourceField::MaxNumberOfAutomation);
    s.automationCost = timed->AutomationUpgradePrice();
    const auto& recipes = timed->RecipesData();
    // Three is the size of the slot arrays; the other two limits keep the index inside the
    // building's ovens and recipes.
    for (int i = 0; i < 3 && i < s.ovens && i < static_cast<int>(recipes.size()); ++i) {
      // At least one second, which rules out a division by zero: a recipe worth 30 makes 3 per
      // second in 10 seconds, and 30 per second with a time of 0.
      const double time = std::max(1.0f, recipes[static_cast<std::size_t>(i)].ProductionTime());
      s.slotUnlocked[static_cast<std::size_t>(i)] = s.bought && timed->IsRecipeUnlocked(i);
      s.slotPreparing[static_cast<std::size_t>(i)] = timed->IsRecipePreparing(i);
      s.slotRate[static_cast<std::size_t>(i)] = timed->CurrentRecipePrices()[static_cast<std::size_t>(i)] / time;
      s.slotNextRate[static_cast<std::size_t>(i)] = timed->NextRecipePrices()[static_cast<std::size_t>(i)] / time;
      if (timed->IsRecipeUnlocked(i)) {
        // Only unlocked recipes add to the site's rate, though the slot rates are filled for
        // locked ones as well.
        s.rate += s.slotRate[static_cast<std::size_t>(i)];
        s.nextRate += s.slotNextRate[static_cast<std::size_t>(i)];
      }
    }
    if (!s.bought) {  // what it makes once bought: its first recipe
      // Assigned, not added, so it replaces whatever the loop summed up. It gives an unbought
      // building a rate to weigh against its unlock cost; without ovens or recipes it stays 0.
      s.rate = s.slotRate[0];
      s.nextRate = s.slotNextRate[0];
    }
  }
  return s;
}

}  // namespace

int FarmView::BoughtCount() const {
  return static_cast<int>(std::count_if(sites.begin(), sites.end(), [](const SiteView& s) { return s.bought; }));
}

const SiteView* FarmView::NextSite() const {
  // The first unbought site in the farm's order. The pointer leads into this view's own list, so
  // it is good only while the view lives and the list is unchanged.
  for (const SiteView& s : sites) {
    if (!s.bought) return &s;
  }
  return nullptr;
}

double FarmView::FieldStock() const {
  double sum = 0.0;
  // Stock on a site not bought is left out, whatever the field reports.
  for (const SiteView& s : sites) sum += s.bought ? s.stock : 0.0;
  return sum;
}

FarmView Observe() {
  FarmView v;
  v.t = engine::Time::GameTime();
  GameManager* gm = GameManager::Instance();
  v.money = gm ? gm->Money() : 0.0;
  v.gameplay = gm && gm->CurrentState() == GameState::Gameplay;
  // Without a save container the step stays 0, which reads as a tutorial not yet begun.
  if (const SaveContainer* c = SaveManager::SaveContainer()) v.step = c->progression.onBoardingStep;
  Farm* farm = Farm::Current();
  if (farm) v.farmIndex = farm->Index();
  // Starts at 1 because `farmsBought` already counts the first farm: with farms 1 and 2 open the
  // result is 3. Without a game manager the loop does not run.
  for (int i = 1; gm && i < gm->FarmCount(); ++i) v.farmsBought += gm->FarmOpen(i) ? 1 : 0;
  if (const FarmSign* sign = farm ? farm->gameObject().GetComponentInChildren<FarmSign>(true) : nullptr) {
    v.signShown = sign->IsShown();
    v.signBought = sign->NextFarmBought();
    v.signPrice = sign->price;
  }
  if (UIManager* ui = UIManager::Instance(); ui && ui->farmSwitcher) v.switcherTarget = ui->farmSwitcher->Target();
  if (farm) {
    for (const Field* f : farm->Fields()) v.sites.push_back(ViewOf(*f));
    if (const Barn* barn = farm->GetBarn()) {
      v.barn = barn;
      v.barnLevel = barn->UpgradeLevel();
      v.barnAutomated = barn->IsAutomatized();
      v.barnButtonShown = barn->upgradeButton && barn->upgradeButton->gameObject().ActiveInHierarchy() &&
                          barn->upgradeButton->IsInteractable();
      v.barnLoad = barn->CurrentLoad();
      v.truckCapacity = barn->CurrentMaxLoad();
      v.truckNextCapacity = barn->NextMaxLoad();
      v.barnUpgradeCost = barn->CurrentUpgradePrice();
      v.barnAutomationCost = barn->AutomationUpgradePrice();
      v.barnStopX = barn->StartTruckPath() ? barn->StartTruckPath()->Position().x : 0.0;
    }
    if (const Truck* truck = farm->GetTruck()) {
      // An automated truck is not tappable here even when it is on screen, so the hand pointing at
      // it counts as not actionable.
      v.truckTappable = truck->gameObject().ActiveInHierarchy() && truck->IsInteractable() && !truck->Automatized();
      v.truckDriving = truck->IsDriving();
      v.truckLoad = truck->CurrentCapacity();
      v.truckSpeed = truck->MoveSpeed();
    }
    if (const SellerManager* market = farm->GetSellerManager()) {
      v.market = market;
      v.marketLevel = market->UpgradeLevel();
      v.marketAutomated = market->IsAutomatized();
      v.marketButtonShown = market->upgradeButton && market->upgradeButton->gameObject().ActiveInHierarchy() &&
                            market->upgradeButton->IsInteractable();
      v.marketTappable = market->IsInteractable() && market->sellerTrigger && market->sellerTrigger->gameObject().ActiveInHierarchy();
      v.sellers = static_cast<int>(market->Sellers().size());
      // As with the farmers, the first seller stands for all, and an inactive one is not idle.
      v.sellerIdle = !market->Sellers().empty() && market->Sellers().front()->gameObject().ActiveInHierarchy() &&
                     market->Sellers().front()->WorkerBehaviour() == Worker::WorkerBehaviourType::Waiting;
      v.sellerLoad = market->CurrentSellerMaxLoad();
      v.sellerNextLoad = market->NextSellerMaxLoad();
      // Uses the market level read above, so it has to come after it.
      v.sellersNext = SellerManager::GetNumberOfSeller(v.marketLevel + 1);
      v.marketUpgradeCost = market->CurrentUpgradePrice();
      v.marketAutomationCost = market->AutomationUpgradePrice();
    }
  }
  if (UIManager* ui = UIManager::Instance()) {
    if (const UITransition* cover = ui->GetUITransition()) {
      v.covered = cover->BlocksTaps();
      v.loading = cover->gameObject().ActiveInHierarchy();
    }
    // The buildings' popup is tried first, and the common one only if that is not shown, so a view
    // names at most one open popup.
    if (const UIUpgradeTimedResources* timed = ui->GetUIUpgradeTimedResource(); timed && timed->IsShown()) {
      v.popup = FarmView::Popup::Timed;
      v.popupSite = timed->Current();
      v.popupUpgradeTappable = Tappable(timed->upgradeButton);
      v.popupAutomationTappable = Tappable(timed->automationUpgradeButton);
      // Stops at three, the size of `recipeCardShown`, even if the popup has more slots; an empty
      // slot counts as not shown.
      for (std::size_t i = 0; i < timed->slots.size() && i < 3; ++i) {
        v.recipeCardShown[i] = timed->slots[i] && Tappable(timed->slots[i]->GetButton());
      }
    } else if (const UIUpgrade* up = ui->GetUIUpgrade(); up && up->IsShown()) {
      v.popup = FarmView::Popup::Upgrade;
      v.popupSite = up->Current();
      v.popupUpgradeTappable = Tappable(up->upgradeButton);
      v.popupAutomationTappable = Tappable(up->automationUpgradeButton);
    }
    const UIUpgrade* up = ui->GetUIUpgrade();
    const UIUpgrade* timed = ui->GetUIUpgradeTimedResource();
    // Either popup closing is enough, whichever was found open above, so a bot can wait until the
    // screen is free.
    v.popupClosing = (up && up->IsClosing()) || (timed && timed->IsClosing());
    if (const UIOfflineRewardPopup* reward = ui->UIOfflineReward()) {
      v.offlineShown = reward->IsShown();
      v.offlineCollectable = reward->IsCompletelyDisplayed();
    }
  }
  v.hand = sim::HandTargetName();
  return v;
}

}  // namespace bots
