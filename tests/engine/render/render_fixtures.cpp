#include "render_fixtures.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

#include "engine/app/engine.h"
#include "engine/storage/save_store.h"
#include "game/content/farm_design.h"
#include "game/content/game_scene.h"
#include "game/core/farm.h"
#include "game/workers/seller_manager.h"
#include "game/content/looks.h"
#include "game/save/save_container.h"

namespace render_fixtures {

namespace fs = std::filesystem;

namespace {

constexpr int kMarketLevel = 2396;
const engine::DateTime kStartDate = engine::DateTime::FromCivil(2026, 3, 1, 12, 0, 0);

void WriteLateGameSave(const std::string& dataDir) {
  const content::GameDesign design = content::LoadShippedGame();
  // The container stamps its dates from the running engine's clock.
  engine::EngineOptions eo;
  engine::Engine scratch(std::move(eo));
  SaveContainer save;
  save.isFirstLaunch = false;
  save.progression.money = 1e300;  // top levels cost astronomical sums
  save.progression.onBoardingStep = 100;
  save.progression.savedDateTime = kStartDate;  // no time away: no offline reward to collect
  for (const content::FarmDesign& farm : design.farms) {
    SavedFarm f;
    f.barnData = SavedBarn{2400, true, 0.0};
    // A loaded market sends one seller; each level bought after adds one up to four.
    f.sellersData = SavedSellerManager{kMarketLevel, true};
    for (const content::SiteDesign& site : farm.sites) {
      if (site.kind == content::SiteKind::Crop) {
        f.farmFieldsData.push_back(SavedFarmField{true, true, 800, 0.0, 9});
      } else {
        SavedTimedResourceField t;
        t.isUnlocked = true;
        t.numberOfRecipeAutomatized = SavedTimedResourceField::SlotCount;
        t.upgradeLevel = 800;
        f.timedResourceFieldsData.push_back(t);
      }
    }
    save.progression.farmsData.push_back(std::move(f));
  }
  engine::SaveStore store(dataDir);
  store.Save("studioSave", ToJson(save));
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = (fs::temp_directory_path() / ("fieldline-render-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++)))
              .string();
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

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
  if (SellerManager* market = Farm::Current() ? Farm::Current()->GetSellerManager() : nullptr) {
    for (int i = 0; i < 8 && market->Sellers().size() < 4 && market->CanUpgrade(); ++i) market->Upgrade();
  }
  game->Wait(seconds);
  return game;
}

}  // namespace render_fixtures
