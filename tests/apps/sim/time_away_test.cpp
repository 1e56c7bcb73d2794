// The reward for time away across starts: whatever the player does in the
// first seconds of a start, and whatever the clock does between starts, the
// time that passed is offered once and paid once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/sim/sim_driver.h"
#include "engine/storage/file_util.h"
#include "engine/time/date_time.h"
#include "fixtures/saves.h"
#include "fixtures/test_world.h"
#include "game/core/farm.h"
#include "game/core/game_manager.h"
#include "game/core/rounding.h"
#include "game/save/save_manager.h"
#include "game/sites/farm_field.h"
#include "game/sites/timed_resource_field.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"

using engine::DateTime;
using fixtures::TempDir;

namespace {

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
// The late farm's save, stamped here (local date and UTC instant alike).
const DateTime kSavedAt = DateTime::FromCivil(2026, 2, 27, 18, 30, 5);

class TimeAway : public ::testing::Test {
 protected:
  // The late farm (barn, market and fields automated) saved at kSavedAt;
  // `withUtc` false writes the save as an older version did, without the
  // UTC instant.
  void WriteSave(bool withUtc = true) {
    SaveContainer save = fixtures::LateGameSave();
    // Nothing waiting to be sold: the money moves only by the reward in
    // the first seconds of a start.
    SavedFarm& farm = save.progression.farmsData.at(0);
    farm.barnData.load = 0.0;
    for (auto& field : farm.farmFieldsData) field.currentStock = 0.0;
    for (auto& building : farm.timedResourceFieldsData) building.currentStock = 0.0;
    save.progression.savedDateTime = kSavedAt;
    save.progression.savedDateTimeUtc.reset();
    if (withUtc) save.progression.savedDateTimeUtc = kSavedAt;
    ASSERT_TRUE(engine::files::WriteAtomic(dir.File("save.json"), fixtures::SaveFileText(save)));
  }
  // Starts the game with its local clock at `local`, `utcOffset` seconds
  // ahead of UTC.
  void Start(DateTime local, double utcOffset = 0.0) {
    sim.reset();
    sim::SimOptions o;
    o.dataDir = dir.Path();
    o.clock = local;
    o.utcOffset = utcOffset;
    sim = std::make_unique<sim::Sim>(std::move(o), fixtures::SmallGame());
  }
  void Kill() { sim.reset(); }  // no quit, no save
  static UIOfflineRewardPopup& Popup() { return *UIManager::Instance()->UIOfflineReward(); }
  static double Money() { return GameManager::Instance()->Money(); }
  // Money per second the farm earns away (its offline reward for s seconds
  // is rate * s / 15).
  static double Rate() {
    double rate = 0.0;
    for (const Field* site : Farm::Current()->Fields()) rate += site->GetOfflineProductionBySecond();
    return rate;
  }
  static double RewardFor(double seconds) { return RoundHalfEven(Rate() * seconds / 15.0, 2); }
  // A reward paid in pieces into a large balance: equal up to the rounding
  // of those additions.
  static void ExpectPaid(double paid, double reward) { EXPECT_NEAR(paid, reward, 1e-9 * (Money() + reward)); }
  // Collects the reward on offer through its button: the money it paid.
  double Collect() {
    const double before = Money();
    std::string error;
    EXPECT_TRUE(sim->Tap({"offline", "collect"}, error)) << error;
    sim->Wait(1.5);  // the collect's save
    return Money() - before;
  }
  // Every recipe cooking has at most its whole length left.
  static void ExpectRecipesWithinTheirLength() {
    const content::FarmDesign farm = fixtures::SmallFarm();
    for (const TimedResourceField* building : Farm::Current()->TimedResourceFields()) {
      for (int i = 0; i < TimedResourceField::SlotCount; ++i) {
        if (!building->IsRecipePreparing(i)) continue;
        const float length = farm.sites[2].timed.recipes[static_cast<std::size_t>(i)].productionTime;
        EXPECT_LE(building->GetRemainingTimeForRecipe(i), length) << "slot " << i;
      }
    }
  }

  TempDir dir;
  std::unique_ptr<sim::Sim> sim;
};

// --- the first seconds of a start ---

enum class Leave { Pause, Quit, Purchase, Kill };

struct EarlyCase {
  Leave leave;
  double at;  // seconds into the start
};

std::string Name(const EarlyCase& c) {
  static const char* names[] = {"Pause", "Quit", "Purchase", "Kill"};
  std::string at = std::to_string(static_cast<int>(std::lround(c.at * 10)));
  return std::string(names[static_cast<int>(c.leave)]) + "At" + at + "Tenths";
}

void PrintTo(const EarlyCase& c, std::ostream* os) { *os << Name(c); }

class EarlyLeave : public TimeAway, public ::testing::WithParamInterface<EarlyCase> {};

// An hour away, then the game left in its first seconds, before or after
// the popup opens (at 0.85 s): the next start offers that hour, and once it
// is collected nothing more.
TEST_P(EarlyLeave, TheNextStartOffersTheHourPaidOnce) {
  const EarlyCase& c = GetParam();
  WriteSave();
  Start(kSavedAt.AddSeconds(kHour));
  sim->Wait(c.at);
  const double savedMoney = fixtures::LateGameSave().progression.money;
  switch (c.leave) {
    case Leave::Pause:
      sim->Pause();
      Kill();
      break;
    case Leave::Quit:
      sim->Quit();
      Kill();
      break;
    case Leave::Purchase: {
      FarmField& field = *Farm::Current()->FarmFields()[2];
      ASSERT_TRUE(field.CanUpgrade());
      field.Upgrade();
      sim->Frames(1);  // saved at the end of the purchase's frame
      Kill();
      break;
    }
    case Leave::Kill:
      Kill();
      break;
  }
  const DateTime left = kSavedAt.AddSeconds(kHour + c.at);
  Start(left);
  sim->Wait(2.0);
  ASSERT_TRUE(Popup().IsCompletelyDisplayed());
  EXPECT_GE(Popup().SecondsAway(), 3600);
  EXPECT_LE(Popup().SecondsAway(), 3600 + static_cast<int>(std::ceil(c.at)) + 1);
  EXPECT_NEAR(Popup().Reward(), RewardFor(Popup().SecondsAway()), 0.011);
  const double offered = Popup().Reward();
  ASSERT_GT(offered, 0.0);
  if (c.leave != Leave::Purchase) {
    EXPECT_EQ(Money(), savedMoney) << "nothing paid before the collect";
  }

  ExpectPaid(Collect(), offered);
  const double paid = Money();
  Kill();
  Start(left.AddSeconds(2.0));
  sim->Wait(2.0);
  EXPECT_FALSE(Popup().IsDisplayed()) << "paid once";
  EXPECT_EQ(Money(), paid);
}

std::vector<EarlyCase> EarlyCases() {
  std::vector<EarlyCase> cases;
  for (const Leave leave : {Leave::Pause, Leave::Quit, Leave::Purchase, Leave::Kill}) {
    for (const double at : {0.1, 0.5, 0.8, 0.9, 2.0}) cases.push_back({leave, at});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, EarlyLeave, ::testing::ValuesIn(EarlyCases()),
                         [](const auto& info) { return Name(info.param); });

// --- the clock between starts ---

struct ClockCase {
  const char* name;
  bool withUtc;             // the save holds the UTC instant
  double utcMove;           // seconds the instant moved since the save
  double utcOffset;         // the time zone at the start, seconds ahead of UTC
  std::optional<int> away;  // the seconds offered; none: no popup
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ClockMove : public TimeAway, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockMove, OffersOnlyTheTimeThatPassedAndKeepsRecipesWithinTheirLength) {
  const ClockCase& c = GetParam();
  WriteSave(c.withUtc);
  const DateTime local = kSavedAt.AddSeconds(c.utcMove + c.utcOffset);
  Start(local, c.utcOffset);
  sim->Wait(2.0);
  ExpectRecipesWithinTheirLength();
  const double savedMoney = fixtures::LateGameSave().progression.money;
  if (!c.away) {
    EXPECT_FALSE(Popup().IsDisplayed()) << "no popup of nothing";
    EXPECT_FALSE(SaveManager::OfflineRewardOnOffer());
  } else {
    ASSERT_TRUE(Popup().IsCompletelyDisplayed());
    EXPECT_EQ(Popup().SecondsAway(), *c.away);
    const double offered = Popup().Reward();
    EXPECT_EQ(offered, RewardFor(*c.away));
    ExpectPaid(Collect(), offered);
  }
  const double money = Money();
  EXPECT_GE(money, savedMoney);

  // The save stamps the clock as it is, not a date it has not reached; an
  // hour later exactly that hour is offered.
  sim->Quit();
  const SaveContainer& stored = *SaveManager::SaveContainer();
  EXPECT_EQ(stored.progression.savedDateTime, engine::Clock::Now());
  EXPECT_EQ(*stored.progression.savedDateTimeUtc, engine::Clock::UtcNow());
  const DateTime quitAt = engine::Clock::Now();
  Start(quitAt.AddSeconds(kHour), c.utcOffset);
  sim->Wait(2.0);
  ExpectRecipesWithinTheirLength();
  ASSERT_TRUE(Popup().IsCompletelyDisplayed());
  EXPECT_EQ(Popup().SecondsAway(), 3600);
  EXPECT_EQ(Money(), money) << "nothing paid twice";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClockMove,
    ::testing::Values(ClockCase{"AnHourAway", true, kHour, 0.0, 3600},
                      ClockCase{"ClockBackADay", true, -kDay, 0.0, std::nullopt},
                      ClockCase{"ClockBackASecond", true, -1.0, 0.0, std::nullopt},
                      ClockCase{"ClockForwardADay", true, kDay, 0.0, 86400},
                      // Pacific/Kiritimati and Hawaii: the local date jumps, the instant does not.
                      ClockCase{"EastFourteenHours", true, kHour, 14 * kHour, 3600},
                      ClockCase{"WestTenHours", true, kHour, -10 * kHour, 3600},
                      ClockCase{"WestTenHoursNoTimeAway", true, 0.0, -10 * kHour, std::nullopt},
                      // An older save has only its local date to go by.
                      ClockCase{"OlderSaveAnHourAway", false, kHour, 0.0, 3600},
                      ClockCase{"OlderSaveClockBackADay", false, -kDay, 0.0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// An hour on offer, then the clock set back a day with the popup open: the
// pause and the quit keep the hour, which the next start offers once.
TEST_F(TimeAway, ARewardOnOfferThenTheClockBackIsOfferedOncePaidOnce) {
  WriteSave();
  Start(kSavedAt.AddSeconds(kHour));
  sim->Wait(2.0);
  ASSERT_TRUE(Popup().IsCompletelyDisplayed());
  const double offered = Popup().Reward();
  ASSERT_EQ(Popup().SecondsAway(), 3600);
  ASSERT_TRUE(sim->AdvanceClock(-kDay));
  sim->Wait(1.0);
  ExpectRecipesWithinTheirLength();
  sim->Pause();
  sim->Resume();
  sim->Quit();
  const DateTime quitAt = engine::Clock::Now();

  for (const double later : {0.0, 60.0}) {
    SCOPED_TRACE(later);
    Start(quitAt.AddSeconds(later));
    sim->Wait(2.0);
    ExpectRecipesWithinTheirLength();
    ASSERT_TRUE(Popup().IsCompletelyDisplayed());
    EXPECT_EQ(Popup().SecondsAway(), 3600 + static_cast<int>(later)) << "the hour, not the day set back";
    EXPECT_EQ(Popup().Reward(), offered + RewardFor(later));
    if (later == 0.0) Kill();  // not collected: offered again
  }
  ExpectPaid(Collect(), offered + RewardFor(60.0));
  const double money = Money();
  sim->Quit();
  Start(engine::Clock::Now());
  sim->Wait(2.0);
  EXPECT_FALSE(Popup().IsDisplayed()) << "paid once";
  EXPECT_EQ(Money(), money);
}

}  // namespace
