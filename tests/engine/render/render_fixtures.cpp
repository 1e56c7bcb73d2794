/*
 * Starts the shipped game for the renderer's tests with repeatable settings, and holds one font
 * and one look catalogue for them all. The late-game start writes a save, runs the game on that
 * same folder, then buys market levels live, because a loaded market sends one seller.
 */
#include "render_fixtures.h"

#include "game/content/farm_design.h"
#include "game/content/game_scene.h"
#include "game/core/farm.h"
#include "game/workers/seller_manager.h"
#include "game/content/looks.h"
#include "tests/fixtures/late_game_save.h"

namespace render_fixtures {

namespace {

constexpr int kMarketLevel = 2396;
// Dates the save and also starts the simulation's clock, so no game time lies between the two.
const engine::DateTime kStartDate = engine::DateTime::FromCivil(2026, 3, 1, 12, 0, 0);

void WriteLateGameSave(const std::string& dataDir) {
  fixtures::LateGameLevels levels;
  levels.money = 1e300;  // top levels cost astronomical sums
  levels.onBoardingStep = 100;
  levels.barnLevel = 2400;
  // A loaded market sends one seller; each level bought after adds one up to four.
  levels.marketLevel = kMarketLevel;
  levels.buildingLevel = 800;
  levels.cropLevel = [](int) { return 800; };
  fixtures::WriteLateGameSave(dataDir, content::LoadShippedGame().farms, levels, kStartDate);
}

}  // namespace

const engine::render::FontAtlas& Font() {
  static const engine::render::FontAtlas font;
  return font;
}

const engine::LookCatalog& ShippedLooks() {
  static const engine::LookCatalog looks = content::LoadShippedLooks();
  return looks;
}

sim::SimOptions GameOptions(const std::string& dataDir, int width, int height) {
  sim::SimOptions o;
  o.dataDir = dataDir;
  o.seed = 7;
  o.clock = kStartDate;
  o.screenWidth = width;
  o.screenHeight = height;
  o.skipOnboarding = true;
  return o;
}

std::unique_ptr<sim::Sim> StartLateGame(const std::string& dataDir, int width, int height, double seconds) {
  WriteLateGameSave(dataDir);
  auto game = std::make_unique<sim::Sim>(GameOptions(dataDir, width, height), content::ShippedSetup());
  game->Frames(1);
  // Without a current farm the upgrades are silently skipped, so a frame runs first. From one
  // seller, three upgrades make four (level 2396 to 2399); the limit of eight ends the loop if
  // sellers stop coming.
  if (SellerManager* market = Farm::Current() ? Farm::Current()->GetSellerManager() : nullptr) {
    for (int i = 0; i < 8 && market->Sellers().size() < 4 && market->CanUpgrade(); ++i) market->Upgrade();
  }
  game->Wait(seconds);
  return game;
}

}  // namespace render_fixtures
