#pragma once
// The gallery: fixed scenes of the game (a new game with the tutorial's hand,
// the first loop, each popup, a level just bought, a sale just made, the
// offline reward, the settings panel, a site the money cannot unlock yet, a
// late-game farm, both ends of the line, farms 5, 15 and 30 minutes in, the
// notice of a save that failed)
// played from crafted saves and drawn offscreen, so that every
// screen can be looked at in one go (tools/screenshots) and checked by the
// on-screen test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/sim/sim_driver.h"
#include "engine/render/renderer.h"

namespace desktop {

struct GalleryScene {
  std::string name;
  // What is saved in the data folder before the game starts.
  // Minutes5 … Minutes30: a farm as far as a player gets in 5, 15 and 30
  // minutes (sites bought and levelled, stock piling up on the first field).
  enum class Save { None, Early, Poor, Automated, LateGame, Stocked, Minutes5, Minutes15, Minutes30 } save = Save::None;
  bool tutorial = false;  // false: the tutorial is skipped
  // A fieldline-sim script for a width x height screen.
  std::function<std::string(int width, int height)> script;
  bool diskFull = false;          // played on a disk that refuses every write (the save notice shows)
  bool farmBeforeImport = false;  // a farm an import replaced is kept (the settings can bring it back)
};

std::vector<GalleryScene> GalleryScenes();

// A screen the gallery draws on: its pixels and density.
struct GalleryScreen {
  int width = 0;
  int height = 0;
  float pixelsPerPoint = 1.0f;
};

// Phones upright and turned (1080 x 1920 and 1170 x 2532 at 3 pixels a
// point, 2532 x 1170 and 844 x 390), a 540 x 960 and a 1920 x 1080 window.
std::vector<GalleryScreen> GalleryScreens();

struct GalleryShot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom-up
};

// Plays a scene in a fresh data folder on a width x height screen and draws
// it into an offscreen target with `renderer` (a GL context must be
// current); `look` sees the game and the picture before the game quits.
// Returns false (with the reason on `err`) when the scene's script fails.
// `pixelsPerPoint` is the screen's density: 3 for a phone's 1170 x 2532.
bool ShootScene(const GalleryScene& scene, int width, int height, engine::render::Renderer& renderer,
                const std::function<void(sim::Sim&, const GalleryShot&)>& look, std::ostream& err,
                float pixelsPerPoint = 1.0f);

// fieldline-gallery: every scene on every gallery screen into OUTDIR as
// NAME-WxH.png. Returns the exit status.
int GalleryMain(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace desktop
