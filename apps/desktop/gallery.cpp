// Sections:
//   crafted saves and scripts
//   scenes and screens
//   drawing
#include "apps/desktop/gallery.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

#include "engine/app/engine.h"
#include "engine/render/window.h"
#include "engine/storage/file_util.h"
#include "engine/storage/save_store.h"
#include "game/content/farm_design.h"
#include "game/content/game_scene.h"
#include "game/content/looks.h"
#include "game/core/farm.h"
#include "game/save/save_container.h"
#include "game/save/save_manager.h"
#include "game/workers/seller_manager.h"

namespace desktop {

// --- crafted saves and scripts -------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// Both the date stamped into the saves and the time the game starts at, so a save dated kClock has
// no time away to reward.
const engine::DateTime kClock = engine::DateTime::FromCivil(2026, 3, 1, 12, 0, 0);

// The index of the first building (a timed site) in the shipped line.
int FirstBuilding() {
  // Looks at the first farm alone, which must exist. Without a timed site the result is 0, so
  // popup-building would tap the first site.
  const content::GameDesign design = content::LoadShippedGame();
  const auto& sites = design.farms.front().sites;
  for (std::size_t i = 0; i < sites.size(); ++i) {
    if (sites[i].kind == content::SiteKind::Timed) return static_cast<int>(i);
  }
  return 0;
}

// A farm some minutes into the game: how many sites are bought, their
// levels from the first one down, the stock waiting on the first field, the
// barn's and the market's levels and the money.
struct MinutesFarm {
  int sites;
  std::vector<int> levels;
  double firstStock;
  int barnLevel;
  bool automated;
  double money;
};

MinutesFarm MinutesOf(GalleryScene::Save kind) {
  switch (kind) {
    case GalleryScene::Save::Minutes5:
      return {2, {12, 3}, 111.8e3, 6, false, 2.4e3};
    case GalleryScene::Save::Minutes15:
      return {4, {30, 16, 8, 2}, 972e3, 16, false, 48e3};
    default:
      return {6, {52, 34, 22, 12, 6, 2}, 14.6e6, 31, true, 1.9e6};
  }
}

void WriteSave(GalleryScene::Save kind, const std::string& dataDir, bool farmBeforeImport) {
  if (kind == GalleryScene::Save::None) return;
  const bool minutes = kind == GalleryScene::Save::Minutes5 || kind == GalleryScene::Save::Minutes15 ||
                       kind == GalleryScene::Save::Minutes30;
  const content::GameDesign design = content::LoadShippedGame();
  engine::Engine scratch;  // the container stamps its dates from a running engine
  SaveContainer save;
  save.isFirstLaunch = false;
  save.progression.onBoardingStep = 100;
  save.progression.savedDateTime = kClock;
  save.progression.savedDateTimeUtc.reset();  // time away measured by the local dates set here
  for (const content::FarmDesign& farm : design.farms) {
    SavedFarm f;
    bool first = true;
    if (minutes) {
      const MinutesFarm m = MinutesOf(kind);
      int i = 0;
      for (const content::SiteDesign& site : farm.sites) {
        const bool bought = i < m.sites;
        const int level = bought ? m.levels[static_cast<std::size_t>(i)] : 1;
        if (site.kind == content::SiteKind::Crop) {
          f.farmFieldsData.push_back(
              SavedFarmField{bought, bought && m.automated && i == 0, level, i == 0 ? m.firstStock : 0.0, bought ? 3 : 1});
        } else {
          SavedTimedResourceField t;
          t.isUnlocked = bought;
          t.upgradeLevel = level;
          f.timedResourceFieldsData.push_back(t);
        }
        ++i;
      }
      f.barnData = SavedBarn{m.barnLevel, m.automated, 0.0};
      f.sellersData = SavedSellerManager{m.barnLevel, m.automated};
      save.progression.money = m.money;
      save.progression.farmsData.push_back(std::move(f));
      continue;
    }
    for (const content::SiteDesign& site : farm.sites) {
      const bool late = kind == GalleryScene::Save::LateGame;
      const bool bought = late || kind == GalleryScene::Save::Automated || first;
      if (site.kind == content::SiteKind::Crop) {
        f.farmFieldsData.push_back(late ? SavedFarmField{true, true, 800, 0.0, 9}
                                        : SavedFarmField{bought, kind == GalleryScene::Save::Automated, 1, 0.0, 1});
      } else {
        SavedTimedResourceField t;
        t.isUnlocked = bought;
        t.numberOfRecipeAutomatized = late ? SavedTimedResourceField::SlotCount : 0;
        t.upgradeLevel = late ? 800 : 1;
        f.timedResourceFieldsData.push_back(t);
      }
      first = false;
    }
    switch (kind) {
      case GalleryScene::Save::LateGame:
        save.progression.money = 1e300;
        f.barnData = SavedBarn{2400, true, 0.0};
        f.sellersData = SavedSellerManager{2396, true};
        break;
      case GalleryScene::Save::Automated:
        // Closed two hours and five minutes ago: the offline reward is offered.
        save.progression.money = 5000.0;
        save.progression.savedDateTime = kClock.AddSeconds(-(2 * 3600 + 5 * 60));
        f.barnData = SavedBarn{20, true, 0.0};
        f.sellersData = SavedSellerManager{20, true};
        break;
      case GalleryScene::Save::Early:
        save.progression.money = 5000.0;
        break;
      case GalleryScene::Save::Stocked:
        // A truck load waiting in the barn for the sellers.
        save.progression.money = 5000.0;
        f.barnData = SavedBarn{1, false, 600.0};
        break;
      case GalleryScene::Save::Poor:
        save.progression.money = 1.0;  // below the first field's first upgrade
        break;
      default:
        break;
    }
    save.progression.farmsData.push_back(std::move(f));
  }
  engine::SaveStore store(dataDir);
  store.Save("studioSave", ToJson(save));
  if (farmBeforeImport) SaveManager::KeepFarmBeforeImport(store, save);
}

std::string Drags(int width, int height, bool towardsEnd, int times) {
  // A finger down a portrait screen (leftwards across a landscape one) slides
  // the view along the line towards its far end.
  std::ostringstream s;
  const bool across = width > height;
  for (int i = 0; i < times; ++i) {
    int x1 = width / 2, x2 = width / 2, y1 = height * 7 / 8, y2 = height / 8;
    if (across) {
      y1 = y2 = height / 2;
      x1 = width * 7 / 8;
      x2 = width / 8;
    }
    if (!towardsEnd) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    s << "drag " << x1 << ' ' << y1 << ' ' << x2 << ' ' << y2 << " 10\n";
  }
  s << "wait 2\n";
  return s.str();
}

// A temporary folder that lasts as long as the object. The process id keeps parallel runs apart
// and the counter keeps scenes within one run apart.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    path_ = (fs::temp_directory_path() /
             ("fieldline-gallery-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    // Clears what an earlier process with the same id may have left, so no old save leaks into the
    // scene.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    // With an error code a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

// --- scenes and screens --------------------------------------------------------------------------

std::vector<GalleryScene> GalleryScenes() {
  using S = GalleryScene::Save;
  const int building = FirstBuilding();
  auto fixed = [](std::string script) { return [script](int, int) { return script; }; };
  return {
      {"new-game", S::None, true, fixed("wait 2.5\n")},
      {"first-loop", S::None, true,
       fixed("wait 2\ntap site 0 unlock\nwait 1\ntap site 0 farmers\nwait 9\ntap truck\nwait 4\n")},
      {"popup-field", S::Early, false, fixed("wait 2\ntap site 0 upgrade\nwait 1\n")},
      // A level bought a moment ago: its burst of coins at the button.
      {"level-up", S::Early, false, fixed("wait 2\ntap site 0 upgrade\nwait 1\ntap popup upgrade\nwait 0.15\n")},
      {"popup-field-poor", S::Poor, false, fixed("wait 2\ntap site 0 upgrade\nwait 1\n")},
      // The next site's unlock price beyond the money: its button grey.
      {"unlock-poor", S::Poor, false, fixed("wait 2\n")},
      // The goal strip under the bar, tapped: the view glided to the next site, the bar part full.
      {"goal-strip", S::Poor, false, fixed("wait 2\ntap goal\nwait 2\n")},
      {"popup-barn", S::Early, false, fixed("wait 2\ntap barn upgrade\nwait 1\n")},
      {"popup-market", S::Early, false, fixed("wait 2\ntap market upgrade\nwait 1\n")},
      {"popup-building", S::LateGame, false,
       fixed("wait 2\ntap site " + std::to_string(building) + " upgrade\nwait 1\n")},
      // A building without automation: one recipe to cook, two cards locked.
      {"popup-building-locked", S::Automated, false,
       fixed("wait 3\ntap offline collect\nwait 1\ntap site " + std::to_string(building) + " upgrade\nwait 1\n")},
      {"offline-reward", S::Automated, false, fixed("wait 3\n")},
      // The reward just collected: its coins on their way from COLLECT to the counter.
      {"offline-collect", S::Automated, false, fixed("wait 3\ntap offline collect\nwait 0.25\n")},
      // A sale a quarter of a second ago (the seller sells 10.2 s after the tap): the "+amount"
      // rising from the market, coins on their way to the counter.
      {"sale", S::Stocked, false, fixed("wait 2\ntap market\nwait 10.45\n")},
      {"settings", S::Early, false, [](int w, int h) {
         // The gear at the bar's right end (one pixel a point on these screens).
         std::ostringstream s;
         s << "wait 2\ntouch down " << w - 34 << ' ' << h - 32 << "\ntouch up " << w - 34 << ' ' << h - 32
           << "\nwait 0.6\n";
         return s.str();
       }},
      {"settings-after-import", S::Early, false,
       [](int w, int h) {
         std::ostringstream s;
         s << "wait 2\ntouch down " << w - 34 << ' ' << h - 32 << "\ntouch up " << w - 34 << ' ' << h - 32
           << "\nwait 0.6\n";
         return s.str();
       },
       false, true},
      // A purchase on a full disk: its save fails and the notice says so.
      {"save-notice", S::Early, false, fixed("wait 2\ntap site 1 unlock\nwait 1.5\n"), true},
      {"late-game", S::LateGame, false, fixed("wait 20\n")},
      {"line-start", S::LateGame, false, [](int w, int h) { return "wait 5\n" + Drags(w, h, false, 8); }},
      {"line-end", S::LateGame, false, [](int w, int h) { return "wait 5\n" + Drags(w, h, true, 8); }},
      {"minutes-5", S::Minutes5, false, fixed("wait 3\n")},
      {"minutes-15", S::Minutes15, false, fixed("wait 3\n")},
      {"minutes-30", S::Minutes30, false, fixed("wait 3\n")},
  };
}

std::vector<GalleryScreen> GalleryScreens() {
  return {{540, 960, 1.0f},  {1080, 1920, 3.0f}, {1170, 2532, 3.0f},
          {2532, 1170, 3.0f}, {844, 390, 1.0f},   {1920, 1080, 1.0f}};
}

// --- drawing -------------------------------------------------------------------------------------

bool ShootScene(const GalleryScene& scene, int width, int height, engine::render::Renderer& renderer,
                const std::function<void(sim::Sim&, const GalleryShot&)>& look, std::ostream& err,
                float pixelsPerPoint) {
  ScratchDir dir;
  WriteSave(scene.save, dir.Path(), scene.farmBeforeImport);
  std::optional<engine::files::ScopedFaults> full;
  if (scene.diskFull) full.emplace(engine::files::Faults{.write = ENOSPC, .rename = ENOSPC});
  sim::SimOptions o;
  o.dataDir = dir.Path();
  o.seed = 7;
  o.clock = kClock;
  o.screenWidth = width;
  o.screenHeight = height;
  o.pixelsPerPoint = pixelsPerPoint;
  o.skipOnboarding = !scene.tutorial;
  sim::Sim game(o, content::ShippedSetup());
  if (scene.save == GalleryScene::Save::LateGame) {
    // Every seller out: the market's last levels bought once it has loaded.
    game.Frames(1);
    if (SellerManager* market = Farm::Current() ? Farm::Current()->GetSellerManager() : nullptr) {
      for (int i = 0; i < 8 && market->Sellers().size() < 4 && market->CanUpgrade(); ++i) market->Upgrade();
    }
  }
  std::istringstream script(scene.script(width, height));
  std::ostringstream out;
  if (game.RunScript(script, out, err, /*quitAtEnd=*/false) != 0) {
    err << "gallery: scene " << scene.name << " failed\n";
    return false;
  }
  engine::render::RenderTarget target(width, height);
  target.Bind();
  renderer.Render(game.GetEngine().GetScene(), width, height);
  GalleryShot shot;
  shot.width = width;
  shot.height = height;
  const bool read = renderer.ReadPixels(0, 0, width, height, shot.rgba);
  engine::render::RenderTarget::BindDefault();
  if (!read) {
    err << "gallery: cannot read the pixels of " << scene.name << "\n";
    return false;
  }
  look(game, shot);
  game.Quit();
  return true;
}

int GalleryMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (argc != 2) {
    err << "usage: fieldline-gallery OUTDIR\n"
           "Draws every gallery scene on every gallery screen (phones upright and turned, a desktop\n"
           "window) into OUTDIR as NAME-WxH.png.\n";
    return 2;
  }
  if (!engine::render::Window::DisplayAvailable()) {
    err << "fieldline-gallery: no display to draw on (run it under xvfb-run)\n";
    return 1;
  }
  const std::string outDir = argv[1];
  std::error_code ec;
  fs::create_directories(outDir, ec);
  try {
    engine::render::WindowOptions wo;
    wo.width = 64;
    wo.height = 64;
    wo.visible = false;
    wo.samples = 0;
    engine::render::Window window(wo);
    const engine::LookCatalog looks = content::LoadShippedLooks();
    engine::render::Renderer renderer(looks);
    int written = 0;
    int failed = 0;
    for (const GalleryScene& scene : GalleryScenes()) {
      for (const GalleryScreen& screen : GalleryScreens()) {
        const int w = screen.width, h = screen.height;
        const std::string path = outDir + "/" + scene.name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".png";
        bool saved = false;
        const bool ok = ShootScene(scene, w, h, renderer, [&](sim::Sim&, const GalleryShot& shot) {
          saved = engine::render::WritePng(path, shot.width, shot.height, shot.rgba);
        }, err, screen.pixelsPerPoint);
        if (!ok || !saved) {
          // The other scenes are still drawn: one that fails is named, and fails the run.
          err << "fieldline-gallery: cannot write " << path << "\n";
          ++failed;
          continue;
        }
        ++written;
      }
    }
    out << "fieldline-gallery: " << written << " pictures in " << outDir << "\n";
    if (failed > 0) return 1;
  } catch (const std::exception& e) {
    err << "fieldline-gallery: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace desktop
