#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/content/farm_design.h"

namespace {

TEST(FarmDesign, TheShippedFarmIsARealLevel) {
  const content::GameDesign game = content::LoadShippedGame();
  ASSERT_EQ(game.farms.size(), 1u);
  EXPECT_FALSE(game.skipOnboarding);
  const content::FarmDesign& farm = game.farms.front();

  std::set<content::CropKind> crops;
  int cropSites = 0;
  int timedSites = 0;
  double previous = 0.0;
  for (const content::SiteDesign& site : farm.sites) {
    const double price = site.kind == content::SiteKind::Crop ? farm.KindOf(site).basePrice : site.timed.unlockCost;
    if (site.kind == content::SiteKind::Crop) {
      ++cropSites;
      crops.insert(farm.KindOf(site).crop);
    } else {
      ++timedSites;
      EXPECT_EQ(site.timed.recipes.size(), 3u);
      EXPECT_EQ(site.timed.automationUpgradeCosts.size(), 3u);
    }
    if (previous == 0.0) {
      EXPECT_LE(price, 10.0) << "the starting money buys the first site";
    } else {
      EXPECT_GE(price, 2.0 * previous) << site.name << " costs clearly more than the site before it";
    }
    previous = price;
  }
  EXPECT_GE(cropSites, 6);
  EXPECT_GE(timedSites, 1);
  EXPECT_EQ(crops.size(), 3u) << "vegetables, fruit trees and animals";
  EXPECT_LT(farm.CameraMinX(), 0.0f) << "the view reaches the barn and the market";
  EXPECT_EQ(farm.CameraMaxX(), static_cast<float>(farm.sites.size() - 1) * content::SiteSpacing);
}

TEST(FarmDesign, ABrokenFileFailsWithAMessageNamingItAndTheFault) {
  struct Case {
    const char* json;
    const char* fault;
  };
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
      {R"({"sites": [{"kind": "crop", "name": 7}]})", "'name' has the wrong type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      content::ParseFarmDesign(c.json, "farm_x.json");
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
  const content::FieldKindDesign kind = farm.KindOf(farm.sites.front());
  EXPECT_EQ(kind.uiTextName, "Beets");
  EXPECT_EQ(kind.crop, content::CropKind::Vegetable);
  EXPECT_EQ(kind.basePrice, 10.0);
}

}  // namespace
