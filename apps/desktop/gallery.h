#pragma once
// The gallery: fixed scenes of the game (a new game with the tutorial's hand,
// the first loop, each popup, a level just bought, a sale just made, the
// offline reward, the settings panel, a site the money cannot unlock yet, a
// late-game farm, both ends of the line, the notice of a save that failed)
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
  enum class Save { None, Early, Poor, Automated, LateGame, Stocked } save = Save::None;
  bool tutorial = false;  // false: the tutorial is skipped
  // A fieldline-sim script for a width x height screen.
  std::function<std::string(int width, int height)> script;
  bool diskFull = false;          // played on a disk that refuses every write (the save notice shows)
  bool farmBeforeImport = false;  // a farm an import replaced is kept (the settings can bring it back)
};

std::vector<GalleryScene> GalleryScenes();

struct GalleryShot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows bottom-up
};

// Plays a scene in a fresh data folder on a width x height screen and draws
// it into an offscreen target with `renderer` (a GL context must be
// current); `look` sees the game and the picture before the game quits.
// Returns false (with the reason on `err`) when the scene's script fails.
bool ShootScene(const GalleryScene& scene, int width, int height, engine::render::Renderer& renderer,
                const std::function<void(sim::Sim&, const GalleryShot&)>& look, std::ostream& err);

// fieldline-gallery: every scene at 540x960 and 1080x1920 (or at the one size
// given) into OUTDIR as NAME-WxH.png. Returns the exit status.
int GalleryMain(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace desktop
