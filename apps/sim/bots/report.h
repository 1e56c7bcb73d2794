#pragma once
// What a bot run leaves for a designer: a row per minute, the milestones and
// a chart.
#include <optional>
#include <string>
#include <vector>

#include "apps/sim/bots/farm_view.h"

namespace bots {

// One row of run.csv: the farm at a whole minute of the run.
struct MinuteRow {
  int minute = 0;
  double gameSeconds = 0.0;
  double money = 0.0;
  double earned = 0.0;           // everything earned so far
  double incomePerMinute = 0.0;  // earned during this minute
  int step = 0;
  int farm = 0;  // the farm played; the site columns are its sites
  std::vector<int> levels;  // per site; 0 while not bought
  std::vector<int> automated;  // per site: 1 automated (buildings: slots automated)
  int barnLevel = 1;
  bool barnAutomated = false;
  int marketLevel = 1;
  bool marketAutomated = false;
  double truckBacklog = 0.0;  // field stock in truck loads
  std::vector<std::string> purchases;
};

struct Milestone {
  std::string name;
  double seconds;  // of the run's wall clock
};

struct Summary {
  std::string bot;
  std::uint64_t seed = 1;
  double hours = 0.0;
  double dt = 0.0;
  std::optional<double> tutorialDone, firstUpgrade, barnAutomated, marketAutomated;
  std::vector<std::optional<double>> siteBought;  // per site of the line
  std::vector<std::string> siteNames;
  // The second farm: when it was bought, and its sites.
  std::optional<double> secondFarmBought;
  std::vector<std::optional<double>> secondFarmSiteBought;
  std::vector<std::string> secondFarmSiteNames;
  std::vector<int> purchasesPerHour;        // by hour of the run
  double longestWithoutPurchase24h = 0.0;   // the longest stretch without one in the first 24 h
  double longestNothingAffordable = 0.0;
  double longestNothingAffordableAt = 0.0;
  double longestHandNotActionable = 0.0;
  double longestHandAbsent = 0.0;  // before the tutorial's end, with the farm in view
  int lostTaps = 0;
  double worstTruckBacklog = 0.0;  // truck loads left on the fields over 5 minutes, after 20
  double activeIncome = 0.0;
  double offlineIncome = 0.0;
  double finalMoney = 0.0;
  int taps = 0;
  std::string error;

  std::optional<double> BarnAndMarketAutomated() const;
  std::vector<Milestone> Milestones() const;
};

void WriteCsv(const std::string& path, const std::vector<MinuteRow>& rows, const std::vector<std::string>& siteNames);
void WriteSummary(const std::string& path, const Summary& summary);
void WriteSvg(const std::string& path, const std::vector<MinuteRow>& rows, const Summary& summary);

}  // namespace bots
