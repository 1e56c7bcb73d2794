/*
 * Runs the purchases of a site: each one is checked against the record, the purse and what is left
 * to buy, applied through the site's hooks and only then paid for. Prices are held here but set by
 * the site, whose hooks can replace them during a purchase. A money subscription redraws the
 * upgrade arrow, so that it follows what can be afforded.
 */
#include "game/sites/upgrade_track.h"

#include "game/analytics/studio_analytics.h"
#include "game/core/purse.h"
#include "game/core/utility_value_to_text.h"

namespace {

void TrackDesignEvent(const std::string& name) {
  if (auto* analytics = KT::Studio::Analytics::StudioAnalytics::Instance()) analytics->TrackDesignEvent(name, 0.0f);
}

}  // namespace

std::string UpgradeTrack::GetUpgradePrice() const { return UtilityValueToText::FormatNumber(upgradePrice_); }

std::string UpgradeTrack::GetAutomationUpgradePrice() const {
  return AutomationComplete() ? "Max" : UtilityValueToText::FormatNumber(automationPrice_);
}

bool UpgradeTrack::CanUpgrade() const {
  const Purse* game = Purse::Current();
  return level_ && game && game->HasEnoughMoney(upgradePrice_) && *level_ < maxLevel_;
}

bool UpgradeTrack::CanUpgradeAutomation() const {
  const Purse* game = Purse::Current();
  return level_ && game && game->HasEnoughMoney(automationPrice_) && !AutomationComplete();
}

void UpgradeTrack::Upgrade() {
  if (!CanUpgrade()) return;
  // Copied first because LevelUp may set the price of the next level.
  const double price = upgradePrice_;
  const int level = ++*level_;
  LevelUp(level);
  // Levels up to 10 are reported, then 20, 30 and so on.
  if (level <= 10 || level % 10 == 0) TrackDesignEvent(UpgradeEventName() + ":" + std::to_string(level));
  Purse::Current()->DecreaseMoney(price);
}

void UpgradeTrack::UpgradeAutomation() {
  if (!CanUpgradeAutomation()) return;
  const double price = automationPrice_;
  // Read before the purchase, which raises the count; the event carries the count after it.
  const int step = AutomationStepsBought();
  BuyAutomationStep(step);
  TrackDesignEvent(AutomationEventName(step + 1));
  Purse::Current()->DecreaseMoney(price);
}

std::string UpgradeTrack::AutomationEventName(int) const { return UpgradeEventName() + ":Automationbought"; }

void UpgradeTrack::WatchMoney() {
  if (Purse* game = Purse::Current()) {
    moneyChanged_ = game->MoneyChanged.Subscribe([this] { RefreshUpgradeArrow(); });
  }
  RefreshUpgradeArrow();
}

std::string UpgradeTrack::MoneyValue(double value, const char* suffix) {
  return UtilityValueToText::FormatMoney(value) + suffix;
}

std::string UpgradeTrack::Gain(double value, const char* suffix) {
  return "+" + UtilityValueToText::FormatNumber(value) + suffix;
}
