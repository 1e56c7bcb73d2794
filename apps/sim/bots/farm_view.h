#pragma once
// What a bot sees of the game: the numbers a player reads off the screen
// (money, levels, prices on the buttons, who is idle), gathered once per
// decision. Reading only: every action goes through a tap.
#include <array>
#include <string>
#include <vector>

class IUpgradeable;

namespace bots {

struct SiteView {
  int index = 0;
  std::string name;
  bool crop = true;
  bool bought = false;
  bool automated = false;   // crop: automated; building: at least one slot
  int level = 1;
  double stock = 0.0;
  bool unlockShown = false;   // its unlock button can be tapped
  bool upgradeShown = false;  // its upgrade button can be tapped
  double unlockCost = 0.0;
  double upgradeCost = 0.0;
  double automationCost = 0.0;
  bool automationLeft = false;
  double rate = 0.0;      // money per second at this level, everything worked
  double nextRate = 0.0;  // the same one level up
  bool idle = false;      // crop: its first farmer waits for a tap
  double stopX = 0.0;     // where the truck stops for it
  // Buildings.
  int slotsAutomated = 0;
  int ovens = 0;
  std::array<bool, 3> slotUnlocked{};
  std::array<bool, 3> slotPreparing{};
  std::array<double, 3> slotRate{};      // money per second of each recipe now
  std::array<double, 3> slotNextRate{};  // one level up
  const IUpgradeable* upgradeable = nullptr;
};

struct FarmView {
  double t = 0.0;  // game seconds since launch
  double money = 0.0;
  bool gameplay = false;
  bool covered = false;  // the loading cover hides the farm and takes the taps
  bool loading = false;  // the cover is still there, fading or not
  int step = 0;  // the tutorial's
  int farmIndex = 0;  // the farm played
  // The sign at the end of this farm's line (none on the last farm) and the switcher.
  bool signShown = false;
  bool signBought = false;  // the farm it leads to is bought
  double signPrice = 0.0;
  int switcherTarget = -1;
  int farmsBought = 1;
  std::vector<SiteView> sites;
  // Barn and truck.
  int barnLevel = 1;
  bool barnAutomated = false;
  bool barnButtonShown = false;
  double barnLoad = 0.0;
  double truckCapacity = 0.0;
  double truckNextCapacity = 0.0;
  double barnUpgradeCost = 0.0;
  double barnAutomationCost = 0.0;
  bool truckTappable = false;  // shown and taking taps
  bool truckDriving = false;
  double truckLoad = 0.0;
  double truckSpeed = 3.0;
  double barnStopX = 0.0;
  const IUpgradeable* barn = nullptr;
  // Market and sellers.
  int marketLevel = 1;
  bool marketAutomated = false;
  bool marketButtonShown = false;
  bool marketTappable = false;
  bool sellerIdle = false;  // the first seller waits for a tap
  int sellers = 0;
  double sellerLoad = 0.0;
  double sellerNextLoad = 0.0;
  int sellersNext = 0;
  double marketUpgradeCost = 0.0;
  double marketAutomationCost = 0.0;
  const IUpgradeable* market = nullptr;
  // The screen.
  enum class Popup { None, Upgrade, Timed } popup = Popup::None;
  const IUpgradeable* popupSite = nullptr;
  bool popupUpgradeTappable = false;
  bool popupAutomationTappable = false;
  std::array<bool, 3> recipeCardShown{};
  bool popupClosing = false;
  std::string hand;  // what the tutorial's hand points at, as `tap` names it
  bool offlineShown = false;
  bool offlineCollectable = false;

  int BoughtCount() const;
  // The next site of the line, if one is left.
  const SiteView* NextSite() const;
  // Everything bought that costs nothing to keep: fields stocked on their
  // fields, waiting for the truck.
  double FieldStock() const;
};

FarmView Observe();

}  // namespace bots
