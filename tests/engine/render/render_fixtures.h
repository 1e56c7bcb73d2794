#pragma once
// Shared pieces of the renderer's tests and benchmarks: a temp data folder,
// the font and looks baked once, and a saved late-game farm.
#include <memory>
#include <string>

#include "apps/sim/sim_driver.h"
#include "engine/render/font.h"
#include "engine/scene/look_catalog.h"
#include "tests/fixtures/temp_dir.h"

namespace render_fixtures {

using fixtures::TempDir;

// Baked on first use and kept for the whole run.
const engine::render::FontAtlas& Font();
const engine::LookCatalog& ShippedLooks();

// The shipped game on a data folder, at a fixed clock and seed, past the
// tutorial, on a screen of the given size.
sim::SimOptions GameOptions(const std::string& dataDir, int width = 540, int height = 960);

// The late-game farm running: a saved game in `dataDir` with every site of
// the shipped farm bought and automated at its top level (all plots and
// farmers), the barn too, and the market's last levels bought once loaded
// so that every seller is out; then the farm works a while.
std::unique_ptr<sim::Sim> StartLateGame(const std::string& dataDir, int width = 540, int height = 960,
                                        double seconds = 20.0);

}  // namespace render_fixtures
