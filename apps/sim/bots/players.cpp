// The kinds of player and the estimate they buy by.
//
// Sections:
//   the farm's estimate
//   hands and shopping
//   the players
#include <algorithm>
#include <cmath>
#include <limits>

#include "apps/sim/bots/bot.h"
#include "game/sites/farm_field.h"

namespace bots {

namespace {

// --- the farm's estimate -------------------------------------------------------------------------

constexpr double Inf = std::numeric_limits<double>::infinity();
// A seller's round trip besides loading and selling: barn to counter and back.
constexpr double SellerWalkSeconds = 6.0;
// What automation is worth to a player who plays on and taps by hand: the
// share of a site's work lost between taps. To one who is away most of the
// time it is worth the whole of it.
constexpr double HandShare = 0.3;
constexpr double AwayShare = 1.0;

std::string SiteName(int site) { return "site " + std::to_string(site); }

double Production(const FarmView& v) {
  double p = 0.0;
  for (const SiteView& s : v.sites) {
    if (s.bought) p += s.rate;
  }
  return p;
}

double TruckThroughput(const FarmView& v) {
  double far = -Inf;
  for (const SiteView& s : v.sites) {
    if (s.bought) far = std::max(far, s.stopX);
  }
  if (far == -Inf || v.truckCapacity <= 0) return Inf;
  const double distance = std::abs(far - v.barnStopX);
  const double tour = 2.0 * distance / std::max(0.1, v.truckSpeed) + 8.0 + 1.3;
  return v.truckCapacity / tour;
}

double MarketThroughput(const FarmView& v) {
  if (v.sellers <= 0) return Inf;
  return v.sellers * v.sellerLoad / (SellerWalkSeconds + 8.0);
}

void Add(std::vector<Purchase>& out, Purchase::What what, int site, double price, double gain) {
  out.push_back(Purchase{what, site, price, std::max(0.0, gain)});
}

}  // namespace

std::string Purchase::Name() const {
  const std::string who = site == Barn ? "barn" : site == Market ? "market" : SiteName(site);
  switch (what) {
    case What::Unlock:
      return who + " unlock";
    case What::Upgrade:
      return who + " upgrade";
    case What::Automation:
      return who + " automation";
  }
  return who;
}

double Income(const FarmView& v) { return std::min({Production(v), TruckThroughput(v), MarketThroughput(v)}); }

std::vector<Purchase> Purchases(const FarmView& v, double handShare) {
  std::vector<Purchase> out;
  const double now = Income(v);
  for (const SiteView& s : v.sites) {
    if (!s.bought) {
      // A new site is worth what it makes: the truck and the sellers are
      // upgraded to carry it as they are for every other site.
      if (s.unlockShown) Add(out, Purchase::What::Unlock, s.index, s.unlockCost, s.rate);
      continue;
    }
    if (!s.upgradeShown) continue;
    if (s.level < FarmField::MaxUpgradeLevel) {
      FarmView after = v;
      after.sites[static_cast<std::size_t>(s.index)].rate = s.nextRate;
      Add(out, Purchase::What::Upgrade, s.index, s.upgradeCost, Income(after) - now);
    }
    if (s.automationLeft) {
      double gain = 0.0;
      if (s.crop) {
        gain = handShare * std::min(s.rate, now);
      } else {
        const auto n = static_cast<std::size_t>(s.slotsAutomated);
        gain = handShare * s.slotRate[n] + (n + 1 < 3 ? s.slotRate[n + 1] : 0.0);
      }
      Add(out, Purchase::What::Automation, s.index, s.automationCost, gain);
    }
  }
  if (v.barnButtonShown) {
    FarmView after = v;
    after.truckCapacity = v.truckNextCapacity;
    after.truckSpeed = v.truckSpeed + 0.03;
    Add(out, Purchase::What::Upgrade, Purchase::Barn, v.barnUpgradeCost, Income(after) - now);
    if (!v.barnAutomated) Add(out, Purchase::What::Automation, Purchase::Barn, v.barnAutomationCost, handShare * now);
  }
  if (v.marketButtonShown) {
    FarmView after = v;
    after.sellerLoad = v.sellerNextLoad;
    after.sellers = std::max(v.sellers, v.sellersNext);
    Add(out, Purchase::What::Upgrade, Purchase::Market, v.marketUpgradeCost, Income(after) - now);
    if (!v.marketAutomated) Add(out, Purchase::What::Automation, Purchase::Market, v.marketAutomationCost, handShare * now);
  }
  return out;
}

// --- hands and shopping --------------------------------------------------------------------------

namespace {

// What every player does with its hands between purchases: sends idle
// farmers, the truck and the sellers out, and cooks the building's recipe
// that waits for a hand.
class Play {
 public:
  // True when it tapped something (the view is then out of date).
  bool Loop(const FarmView& v, Hands& hands) {
    if (v.popup != FarmView::Popup::None || v.popupClosing || v.offlineShown || v.loading) return false;
    bool tapped = false;
    for (const SiteView& s : v.sites) {
      if (s.crop && s.bought && !s.automated && s.idle && s.upgradeShown) {
        hands.Tap(SiteName(s.index) + " farmers");
        tapped = true;
      }
    }
    if (v.truckTappable && !v.truckDriving && v.FieldStock() > 0) {
      hands.Tap("truck");
      tapped = true;
    }
    if (v.marketTappable && !v.marketAutomated && v.sellerIdle && v.barnLoad > 0) {
      hands.Tap("market");
      tapped = true;
    }
    return tapped;
  }

  // The building's slot that waits for a hand, if the bot should cook it.
  static int HandSlot(const SiteView& s) {
    if (s.crop || !s.bought || !s.upgradeShown) return -1;
    const int n = s.slotsAutomated;
    if (n >= s.ovens || n >= 3) return -1;
    return s.slotUnlocked[static_cast<std::size_t>(n)] && !s.slotPreparing[static_cast<std::size_t>(n)] ? n : -1;
  }
};

// Opens popups, buys in them and closes them again, one tap per decision.
class Shopper {
 public:
  // Continues an errand begun earlier; true while one is under way.
  bool Continue(const FarmView& v, Hands& hands) {
    if (v.popupClosing) return true;  // the popup is going away: wait for it
    if (v.popup == FarmView::Popup::None) {
      if (!errand_) return false;
      if (opened_) {  // it was open and closed: the errand is over
        errand_.reset();
        return false;
      }
      opened_ = true;
      hands.Tap(OpenTarget(errand_->site));
      return true;
    }
    // A popup is open.
    if (!errand_ || Target(v) != errand_->site) {
      hands.Tap("popup close");
      errand_.reset();
      return true;
    }
    if (cook_ >= 0) {
      if (cook_ < 3 && v.recipeCardShown[static_cast<std::size_t>(cook_)]) hands.Tap("recipe " + std::to_string(cook_));
      cook_ = -1;
      hands.Tap("popup close");
      errand_.reset();
      return true;
    }
    const bool automation = errand_->what == Purchase::What::Automation;
    if (automation ? v.popupAutomationTappable : v.popupUpgradeTappable) {
      hands.Tap(automation ? "popup automation" : "popup upgrade");
      bought_.push_back(errand_->Name());
      errand_.reset();
      keepOpen_ = true;
      return true;
    }
    hands.Tap("popup close");
    errand_.reset();
    return true;
  }

  // Starts buying `p` (through its popup, or its unlock button).
  void Buy(const FarmView& v, const Purchase& p, Hands& hands) {
    if (p.what == Purchase::What::Unlock) {
      hands.Tap(p.Name());
      bought_.push_back(p.Name());
      return;
    }
    errand_ = p;
    cook_ = -1;
    opened_ = v.popup != FarmView::Popup::None && Target(v) == p.site;
    if (!opened_) {
      if (v.popup != FarmView::Popup::None) {
        hands.Tap("popup close");
        return;
      }
      opened_ = true;
      hands.Tap(OpenTarget(p.site));
      return;
    }
    Continue(v, hands);
  }

  void Cook(const FarmView& v, int site, int slot, Hands& hands) {
    errand_ = Purchase{Purchase::What::Upgrade, site, 0.0, 0.0};
    cook_ = slot;
    opened_ = true;
    (void)v;
    hands.Tap(OpenTarget(site));
  }

  // Closes a popup left open after buying in it.
  bool CloseLeftOpen(const FarmView& v, Hands& hands) {
    if (v.popup == FarmView::Popup::None || errand_) return false;
    hands.Tap("popup close");
    keepOpen_ = false;
    return true;
  }

  // The site whose popup is open (Purchase::Barn / Market for those).
  static int Target(const FarmView& v) {
    if (!v.popupSite) return -99;
    if (v.popupSite == v.barn) return Purchase::Barn;
    if (v.popupSite == v.market) return Purchase::Market;
    for (const SiteView& s : v.sites) {
      if (s.upgradeable == v.popupSite) return s.index;
    }
    return -99;
  }

  bool Busy() const { return errand_.has_value(); }

 private:
  static std::string OpenTarget(int site) {
    if (site == Purchase::Barn) return "barn upgrade";
    if (site == Purchase::Market) return "market upgrade";
    return SiteName(site) + " upgrade";
  }

  std::optional<Purchase> errand_;
  int cook_ = -1;
  bool opened_ = false;
  bool keepOpen_ = false;
  std::vector<std::string> bought_;
};

// Follows the tutorial's hand: true when it tapped what the hand shows.
bool FollowHand(const FarmView& v, Hands& hands) {
  if (v.hand.empty() || v.popupClosing || v.offlineShown) return false;
  // What the hand shows in a popup is tapped there; what it shows on the
  // farm, once no popup covers it.
  const bool inPopup = v.hand == "popup upgrade" || v.hand == "popup close" || v.hand.rfind("recipe ", 0) == 0;
  if (inPopup != (v.popup != FarmView::Popup::None)) return false;
  if (v.hand == "popup upgrade" && !v.popupUpgradeTappable) return false;
  if (v.hand == "truck" && (!v.truckTappable || v.truckDriving)) return false;
  if (v.hand == "market" && (!v.marketTappable || !v.sellerIdle)) return false;
  if (v.hand.rfind("recipe ", 0) == 0) {
    const int n = std::atoi(v.hand.c_str() + 7);
    if (n < 0 || n >= 3 || !v.recipeCardShown[static_cast<std::size_t>(n)]) return false;
  }
  if (v.hand.find(" farmers") != std::string::npos) {
    const int n = std::atoi(v.hand.c_str() + 5);
    if (n < 0 || n >= static_cast<int>(v.sites.size()) || !v.sites[static_cast<std::size_t>(n)].idle) return false;
  }
  hands.Tap(v.hand);
  return true;
}

// --- the players ---------------------------------------------------------------------------------

// Follows the hand and otherwise only plays the loop: the tutorial as a
// new player meets it.
class TutorialPlayer : public Player {
 public:
  void Act(const FarmView& v, Hands& hands) override {
    if (!v.gameplay || v.covered) return;
    if (FollowHand(v, hands)) return;
    if (v.popup != FarmView::Popup::None && !v.popupClosing) {
      hands.Tap("popup close");  // nothing to do in it: back to the farm
      return;
    }
    play_.Loop(v, hands);
  }

 private:
  Play play_;
};

// Taps only where the hand points, when a tap there does something, and
// nothing else: the tutorial as a player who only follows it meets it.
class HandPlayer : public Player {
 public:
  void Act(const FarmView& v, Hands& hands) override {
    if (!v.gameplay || v.covered) return;
    FollowHand(v, hands);
  }
};

// Buys by return: what adds the most income per unit of price among what it
// can pay now or within `Horizon` seconds of income; waits for the latter.
class GreedyPlayer : public Player {
 public:
  GreedyPlayer(bool saver, double handShare) : saver_(saver), handShare_(handShare) {}

  void Act(const FarmView& v, Hands& hands) override {
    if (!v.gameplay || v.covered) return;
    if (v.loading && !v.hand.empty()) {
      FollowHand(v, hands);  // the hand's first tap goes in as the cover fades
      return;
    }
    if (v.loading) return;  // the rest waits for the farm to be in full view
    if (v.offlineShown) {
      if (v.offlineCollectable) hands.Tap("offline collect");
      return;
    }
    // A new player follows the tutorial's hand, into the popup too.
    if (!shop_.Busy() && v.step < 10 && FollowHand(v, hands)) return;
    if (shop_.Continue(v, hands)) return;
    // The next farm, once its sign stands: bought as soon as the money covers it; while that
    // is within a few minutes of income, the money is kept for it.
    if (v.signShown && !v.signBought && v.popup == FarmView::Popup::None && !v.popupClosing) {
      if (v.money >= v.signPrice) {
        hands.Tap("sign");
        return;
      }
      if (v.signPrice <= v.money + Income(v) * SignHorizon) {
        play_.Loop(v, hands);
        return;
      }
    }
    newest_ = std::max(newest_, v.farmsBought - 1);
    const std::optional<Purchase> pick = Choose(v);
    if (pick && pick->price <= v.money) {
      if (v.farmIndex < newest_) budget_ -= pick->price;
      shop_.Buy(v, *pick, hands);
      return;
    }
    if (shop_.CloseLeftOpen(v, hands)) return;
    if (v.popup != FarmView::Popup::None) return;
    // Two farms share the money. With nothing to buy here within a minute of income, the
    // newest farm's player spends a small share of it on the older farm, where levels are
    // cheap by now, and comes back once that share is spent.
    if ((!pick || pick->price > v.money) && v.switcherTarget >= 0 && !v.loading && v.t - travelled_ > 20.0) {
      const bool toOlder = v.switcherTarget < v.farmIndex;
      if (!toOlder || v.t - visited_ > VisitEvery) {
        if (toOlder) {
          budget_ = v.money * VisitShare;
          visited_ = v.t;
        }
        travelled_ = v.t;
        hands.Tap("switcher");
        return;
      }
    }
    for (const SiteView& s : v.sites) {
      const int slot = Play::HandSlot(s);
      if (slot >= 0) {
        shop_.Cook(v, s.index, slot, hands);
        return;
      }
    }
    play_.Loop(v, hands);
  }

 private:
  static constexpr double Horizon = 60.0;
  static constexpr double SignHorizon = 600.0;
  static constexpr double VisitShare = 0.05;
  static constexpr double VisitEvery = 600.0;
  int newest_ = 0;
  double budget_ = 0.0;
  double travelled_ = -1e9;
  double visited_ = -1e9;


  std::optional<Purchase> Choose(const FarmView& v) const {
    const double income = Income(v);
    const auto all = Purchases(v, handShare_);
    const SiteView* next = v.NextSite();
    // A saver keeps its money for the next site, buying only what pays for
    // itself before the site is paid.
    double untilSite = 0.0;
    if (saver_ && next && next->unlockShown) {
      if (next->unlockCost <= v.money) return Purchase{Purchase::What::Unlock, next->index, next->unlockCost, 0.0};
      untilSite = income > 0 ? (next->unlockCost - v.money) / income : Inf;
    }
    std::optional<Purchase> best;
    double bestReturn = 0.0;
    // On a farm visited from a newer one, only what the visit's budget covers, now.
    const bool visiting = v.farmIndex < newest_;
    for (const Purchase& p : all) {
      if (p.gain <= 0.0 || p.price > v.money + income * Horizon) continue;
      if (visiting && p.price > std::min(v.money, budget_)) continue;
      if (saver_ && untilSite > 0.0 && p.what != Purchase::What::Unlock && p.price / p.gain > untilSite) continue;
      const double r = p.gain / std::max(p.price, 1e-9);
      if (!best || r > bestReturn) {
        best = p;
        bestReturn = r;
      }
    }
    return best;
  }

  bool saver_;
  double handShare_;
  Play play_;
  Shopper shop_;
};

}  // namespace

std::unique_ptr<Player> MakePlayer(Kind kind) {
  switch (kind) {
    case Kind::Tutorial:
      return std::make_unique<TutorialPlayer>();
    case Kind::Hand:
      return std::make_unique<HandPlayer>();
    case Kind::Greedy:
      return std::make_unique<GreedyPlayer>(false, HandShare);
    case Kind::Casual:
      return std::make_unique<GreedyPlayer>(false, AwayShare);
    case Kind::Saver:
      return std::make_unique<GreedyPlayer>(true, HandShare);
  }
  return nullptr;
}

}  // namespace bots
