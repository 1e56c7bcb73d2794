// Every row of every upgrade popup of the shipped farm, at levels 1, 50 and
// 800 (and 24, where the truck speed's double sum is not the nearest double to its
// two decimals): a rate says "/s" in both columns, the truck's speed is a short decimal,
// and no text shows float noise.

#include <gtest/gtest.h>

#include <charconv>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "fixtures/late_game_save.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_world.h"
#include "game/content/farm_design.h"
#include "game/core/farm.h"
#include "game/sites/field.h"
#include "game/sites/timed_resource_field.h"
#include "game/sites/upgrade.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_item.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"

namespace {

// The truck's speed does not count as a rate here, so its row takes the other branch of the check
// and may not end in "s". The growing time also returns false, but that branch lets it off.
bool IsRate(UpgradeType type) {
  switch (type) {
    case UpgradeType::TotalHarvest:
    case UpgradeType::TruckTotalLoading:
    case UpgradeType::TruckLoadingSpeed:
    case UpgradeType::SellerMaxLoad:
    case UpgradeType::SellerLoadingSpeed:
      return true;
    default:
      return false;
  }
}

// The sizes are compared first because text.size() - end.size() is unsigned and would wrap for a
// text shorter than the ending. An empty text therefore gives false for "/s".
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct ShownRow {
  UpgradeType type;
  std::string name, current, added;
};

// The rows the open popup shows, read from its texts.
std::vector<ShownRow> Rows(const UIUpgrade& popup) {
  std::vector<ShownRow> rows;
  for (const UIUpgradeItem* item : popup.items) {
    // The popup keeps a row object for more lines than a site may have and switches the spare ones
    // off, so only active rows count as shown.
    if (!item->gameObject().ActiveSelf()) continue;
    rows.push_back({item->CurrentUpgradeInfo().type, item->upgradeText->GetText(), item->currentValueText->GetText(),
                    item->addedValueText->GetText()});
  }
  return rows;
}

class PopupUnitsTest : public ::testing::TestWithParam<int> {};

TEST_P(PopupUnitsTest, EveryRowHasItsUnitAndNoFloatNoise) {
  const int level = GetParam();
  fixtures::TempDir dir;
  fixtures::LateGameLevels levels;
  levels.money = 1e300;
  levels.barnLevel = level;
  levels.marketLevel = level;
  levels.buildingLevel = level;
  // The crop index is ignored, so each crop gets the level under test.
  levels.cropLevel = [level](int) { return level; };
  const auto start = fixtures::TestWorld::StartDate();
  // The save has to be on disk before OpenShipped reads the directory. Both get the same start
  // date, so no time away lies between saving and opening.
  fixtures::WriteLateGameSave(dir.Path(), content::LoadShippedGame().farms, levels, start);
  auto sim = fixtures::OpenShipped(dir.Path(), start);
  sim->Wait(2.0);
  Farm* farm = Farm::Current();
  ASSERT_NE(farm, nullptr);
  UIManager* ui = UIManager::Instance();

  // More than four digits after a point is float noise ("5.699999999999999").
  const std::regex noise(R"(\.\d{5,})");
  std::set<UpgradeType> seen;
  // A failing ASSERT in this lambda returns from the lambda alone, so the remaining sites are
  // still visited. The row types met on the way collect in seen, which the last loop of the test
  // reads.
  const auto check = [&](const UIUpgrade& popup, const std::string& site) {
    const std::vector<ShownRow> rows = Rows(popup);
    ASSERT_FALSE(rows.empty()) << site;
    for (const ShownRow& row : rows) {
      SCOPED_TRACE(site + " level " + std::to_string(level) + ", row " + row.name + ": '" + row.current + "' '" +
                   row.added + "'");
      seen.insert(row.type);
      EXPECT_FALSE(row.current.empty());
      EXPECT_FALSE(row.added.empty());
      for (const std::string* text : {&row.current, &row.added}) EXPECT_FALSE(std::regex_search(*text, noise));
      if (IsRate(row.type)) {
        EXPECT_TRUE(EndsWith(row.current, "/s"));
        EXPECT_TRUE(EndsWith(row.added, "/s"));
      } else if (row.type != UpgradeType::GrowingTime) {
        // Only rates and the growing time carry a unit of time.
        EXPECT_FALSE(EndsWith(row.current, "s"));
        EXPECT_FALSE(EndsWith(row.added, "s"));
      }
      if (row.type == UpgradeType::TruckSpeed) {
        // The whole text must parse as a number: from_chars stops at the first character it cannot
        // use, so a trailing unit would leave r.ptr short of the end. At level 24 the expected
        // speed is 24 * 0.03 + 3.0 = 3.72, and the tolerance of 1e-12 absorbs the last-bit error
        // of that sum.
        double shown = 0.0;
        const auto r = std::from_chars(row.current.data(), row.current.data() + row.current.size(), shown);
        ASSERT_EQ(r.ptr, row.current.data() + row.current.size());
        EXPECT_NEAR(shown, level * 0.03 + 3.0, 1e-12);
        EXPECT_EQ(row.added, "+0.03");
      }
    }
    for (const std::string& price : {popup.upgradeText->GetText(), popup.automationUpgradeText->GetText()}) {
      EXPECT_FALSE(std::regex_search(price, noise)) << site << ": " << price;
    }
  };

  const auto openAndCheck = [&](UIUpgrade& popup, IUpgradeable* site, const std::string& name) {
    popup.Show(site);
    sim->Frames(1);
    ASSERT_EQ(popup.Current(), site) << name;
    check(popup, name);
    popup.Hide();
    // An open popup keeps the site it was first shown for, so it must be hidden before the next
    // Show. The wait outlasts the closing animation by 0.1 s.
    sim->Wait(UIUpgrade::AnimationDuration + 0.1);
  };
  for (Field* field : farm->Fields()) {
    if (auto* timed = dynamic_cast<TimedResourceField*>(field)) {
      UIUpgradeTimedResources& popup = *ui->GetUIUpgradeTimedResource();
      // Timed sites have a popup of their own, which is given its field through Initialise before
      // Show.
      popup.Initialise(timed);
      openAndCheck(popup, timed, timed->Name());
    } else {
      openAndCheck(*ui->GetUIUpgrade(), field, field->Name());
    }
  }
  openAndCheck(*ui->GetUIUpgrade(), farm->GetBarn(), "barn");
  openAndCheck(*ui->GetUIUpgrade(), farm->GetSellerManager(), "market");
  // Every rate line of the farm was among the rows.
  for (UpgradeType rate : {UpgradeType::TotalHarvest, UpgradeType::TruckTotalLoading, UpgradeType::TruckLoadingSpeed,
                           UpgradeType::SellerMaxLoad, UpgradeType::SellerLoadingSpeed, UpgradeType::TruckSpeed}) {
    // The checks above run on the rows that were found, so a rate row missing from the popups
    // would pass them unnoticed; this catches it.
    EXPECT_TRUE(seen.count(rate)) << static_cast<int>(rate);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PopupUnitsTest, ::testing::Values(1, 24, 50, 800));

}  // namespace
