/*
 * Checks the farm levels that ship with the game and the reader that turns farm JSON into a
 * FarmDesign. The first test loads the whole shipped game and walks its farms in order, comparing
 * prices from site to site and from the first farm to the second. The others hand small JSON texts
 * straight to ParseFarmDesign, which either returns a farm or throws a DesignDataError whose
 * message is searched for the file name or the fault. Texts just over a limit are paired with one
 * exactly at it, so moving a limit in either direction is noticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/content/farm_design.h"

namespace {

// Each shipped farm is a real level: a line of crop fields of the three kinds and a building,
// each site clearly dearer than the one before. The first farm starts with what the starting
// money buys; the second is bought at the first one's sign, and even its first site costs more
// than the first farm's dearest harvest is worth.
TEST(FarmDesign, TheShippedFarmsAreRealLevels) {
  const content::GameDesign game = content::LoadShippedGame();
  ASSERT_EQ(game.farms.size(), 2u);
  EXPECT_FALSE(game.skipOnboarding);
  // Filled while the farm with index 0 is walked and read at the first site of the other farm, so
  // the check relies on the first farm coming first in the list.
  double firstFarmTopHarvest = 0.0;
  for (const content::FarmDesign& farm : game.farms) {
    SCOPED_TRACE(farm.name);
    std::set<content::CropKind> crops;
    int cropSites = 0;
    int timedSites = 0;
    // Zero marks that no site of this farm has been seen yet. This works because site prices are
    // expected to be above 0; a free site would make the next one count as the first.
    double previous = 0.0;
    for (const content::SiteDesign& site : farm.sites) {
      // A crop site takes its price from its field kind, which several sites may share, while a
      // timed site carries its own unlock cost.
      const double price = site.kind == content::SiteKind::Crop ? farm.KindOf(site).basePrice : site.timed.unlockCost;
      if (site.kind == content::SiteKind::Crop) {
        ++cropSites;
        crops.insert(farm.KindOf(site).crop);
        if (farm.index == 0) firstFarmTopHarvest = std::max(firstFarmTopHarvest, farm.KindOf(site).baseResourcePrice);
      } else {
        ++timedSites;
        EXPECT_EQ(site.timed.recipes.size(), 3u);
        EXPECT_EQ(site.timed.automationUpgradeCosts.size(), 3u);
      }
      if (previous == 0.0 && farm.index == 0) {
        EXPECT_LE(price, 10.0) << "the starting money buys the first site";
      } else if (previous == 0.0) {
        EXPECT_GT(price, firstFarmTopHarvest) << "the next farm starts where the first one ends";
      } else {
        // Prices at least double at each step: after a site of 10 the next costs 20 or more, and
        // the one after that 40 or more. Two neighbouring crop sites of one kind would have equal
        // prices and fail here.
        EXPECT_GE(price, 2.0 * previous) << site.name << " costs clearly more than the site before it";
      }
      previous = price;
    }
    EXPECT_GE(cropSites, 6);
    EXPECT_GE(timedSites, 1);
    EXPECT_EQ(crops.size(), 3u) << "vegetables, fruit trees and animals";
    EXPECT_LT(farm.CameraMinX(), 0.0f) << "the view reaches the barn and the market";
    // The camera stops at the last site, so the distance counts the gaps between sites: seven
    // sites give six spacings.
    EXPECT_EQ(farm.CameraMaxX(), static_cast<float>(farm.sites.size() - 1) * content::SiteSpacing);
  }
  // nextFarm is an index into the farms list, and -1 stands for none.
  EXPECT_EQ(game.farms[0].nextFarm, 1) << "the first farm's line ends in the sign to the second";
  EXPECT_GT(game.farms[0].nextFarmPrice, 0.0);
  // The price is held both by the farm with the sign and by the farm it sells; the two must agree.
  EXPECT_EQ(game.farms[0].nextFarmPrice, game.farms[1].price);
  EXPECT_EQ(game.farms[1].nextFarm, -1) << "the last farm has no sign";
  EXPECT_GT(game.farms[1].barn.upgradePrice, game.farms[0].barn.upgradePrice) << "a barn and market of its own";
}

TEST(FarmDesign, ABrokenFileFailsWithAMessageNamingItAndTheFault) {
  struct Case {
    const char* json;
    const char* fault;
  };
  // Each fault is only a part of the expected message. Where a path such as "sites[1].recipes[1]"
  // is expected, a valid entry stands before the bad one, which shows that the index counts from 0
  // and points at the faulty entry.
  const std::vector<Case> cases = {
      {"{ not json", "not valid JSON"},
      {"[1, 2]", "expected an object"},
      {R"({"sites": 3})", "'sites' must be a list"},
      {R"({"sites": [{"kind": "castle"}]})", "unknown site kind 'castle'"},
      {R"({"sites": [{"kind": "crop", "field": "melon"}]})", "unknown field kind 'melon'"},
      {R"({"fieldKinds": [{"id": "a", "crop": "fungus"}], "sites": []})", "unknown crop 'fungus'"},
      {R"({"fieldKinds": [{"id": "a", "basePrice": -1}], "sites": []})", "'basePrice' must be a number of 0 or more"},
      {R"({"fieldKinds": [{"uiTextName": "A"}], "sites": []})", "needs an 'id'"},
      {R"({"sites": [], "cropUpgrades": [{"type": "Teleport"}]})", "unknown upgrade line 'Teleport'"},
      {R"({"sites": [{"kind": "timed", "recipes": [{}, {}, {}, {}]}]})", "at most three recipes"},
      {R"({"sites": [{"kind": "crop", "name": 7}]})", "sites[0]: 'name' has the wrong type"},
      // Numbers out of range are refused before any conversion, naming the field.
      {R"({"customers": 1e300, "sites": []})", "'customers' must be a whole number from 0 to 64"},
      {R"({"customers": -1, "sites": []})", "'customers' must be a whole number from 0 to 64"},
      {R"({"customers": 2.5, "sites": []})", "'customers' must be a whole number from 0 to 64"},
      {R"({"customers": "7", "sites": []})", "'customers' has the wrong type"},
      {R"({"sites": [{}, {"kind": "timed", "recipes": [{}, {"productionTime": 1e300}]}]})",
       "sites[1].recipes[1]: 'productionTime' must be seconds above 0, at most a week"},
      {R"({"sites": [{"kind": "timed", "recipes": [{"productionTime": 0}]}]})", "'productionTime' must be"},
      {R"({"sites": [{"kind": "timed", "automationUpgradeCosts": [1, 1e31]}]})",
       "sites[0].automationUpgradeCosts[1]: every automation cost must be a number of 0 or more"},
      {R"({"fieldKinds": [{"id": "a"}, {"id": "b", "baseResourcePrice": 1e31}], "sites": []})",
       "fieldKinds[1]: 'baseResourcePrice' must be a number of 0 or more, at most 1e30"},
      {R"({"sites": [], "marketUpgrades": [{"type": "SellerSpeed"}, {"type": "Nope"}]})",
       "marketUpgrades[1]: unknown upgrade line 'Nope'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      content::ParseFarmDesign(c.json, "farm_x.json");
      // Reached only when the text was accepted. An exception of another type is not caught here,
      // and gtest reports it as a failure of the test.
      ADD_FAILURE() << "accepted";
    } catch (const content::DesignDataError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("farm_x.json"), std::string::npos) << message;
      EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
  }
}

TEST(FarmDesign, ACropSiteWithoutAKindIsADefaultVegetableFieldNamedAfterIt) {
  const content::FarmDesign farm = content::ParseFarmDesign(R"({"sites": [{"kind": "crop", "name": "Beets"}]})", "f");
  // The site names no field kind, so KindOf has to supply one: its name comes from the site, and
  // its crop and price are the defaults.
  const content::FieldKindDesign kind = farm.KindOf(farm.sites.front());
  EXPECT_EQ(kind.uiTextName, "Beets");
  EXPECT_EQ(kind.crop, content::CropKind::Vegetable);
  EXPECT_EQ(kind.basePrice, 10.0);
}

// Counts are bounded, so a file of a thousand sites (or a megabyte of
// anything) is refused at once, before a farm is built from it.
TEST(FarmDesign, CountsBeyondTheLimitsAreRefusedNamingTheList) {
  // Joins n copies of an entry with commas: list("{}", 3) gives "[{},{},{}]", and n of 0 gives
  // "[]".
  auto list = [](const char* entry, int n) {
    std::string text = "[";
    for (int i = 0; i < n; ++i) text += std::string(i ? "," : "") + entry;
    return text + "]";
  };
  struct Case {
    std::string json;
    const char* fault;
  };
  // Apart from the list of 1000, the lists are one entry over their limit, such as 19 upgrade
  // lines where 18 are allowed. The long name fills the whole byte limit by itself, so the few
  // characters around it push the text over.
  const std::vector<Case> cases = {
      {R"({"sites": )" + list(R"({"kind": "crop"})", 1000) + "}", "'sites' must be a list of at most 64 sites"},
      {R"({"sites": )" + list("{}", content::MaxSites + 1) + "}", "at most 64 sites"},
      {R"({"fieldKinds": )" + list(R"({"id": "a"})", content::MaxFieldKinds + 1) + R"(, "sites": []})",
       "'fieldKinds' must be a list of at most 64 field kinds"},
      {R"({"sites": [], "cropUpgrades": )" + list(R"({"type": "FarmerSpeed"})", 19) + "}",
       "'cropUpgrades' must be a list of at most 18 upgrade lines"},
      {R"({"sites": [], "name": ")" + std::string(content::MaxDesignDataBytes, 'x') + R"("})", "larger than 1024 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    try {
      content::ParseFarmDesign(c.json, "farm_x.json");
      ADD_FAILURE() << "accepted";
    } catch (const content::DesignDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
  // The limits themselves are allowed.
  const content::FarmDesign full =
      content::ParseFarmDesign(R"({"customers": 64, "sites": )" + list("{}", content::MaxSites) + "}", "farm_x.json");
  // Together with the entries one over the limit, this fixes the site limit exactly. It also shows
  // that an empty object is accepted as a site.
  EXPECT_EQ(full.sites.size(), static_cast<std::size_t>(content::MaxSites));
  EXPECT_EQ(full.customerCount, 64);
}

}  // namespace
