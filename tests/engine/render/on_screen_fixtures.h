#pragma once
// What the renderer's on-screen tests share: one window for the whole run, a
// fixture that skips without a display, a frame drawn offscreen and read
// back, and the gallery's scenes shot by name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/gallery.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"

namespace render_fixtures {

// One window of each kind (desktop GL, shown; OpenGL ES, hidden) for the
// whole run, never closed: closing the last window unloads the GL driver,
// whose own allocations would then read as leaks.
engine::render::Window& SharedWindow(bool gles = false);

// Skips the test without a display; otherwise makes the shared desktop
// window's context current.
class OnScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;

  engine::render::Window* window_ = nullptr;
};

// `scene` drawn by `renderer` into an offscreen target of width x height
// pixels and read back: RGBA, rows bottom-up.
std::vector<std::uint8_t> DrawOffscreen(engine::render::Renderer& renderer, const engine::Scene& scene, int width,
                                        int height);

using GalleryLook = std::function<void(sim::Sim&, const desktop::GalleryShot&)>;

// The gallery's scene of that name; a missing one fails the test.
const desktop::GalleryScene& GalleryScene(const std::string& name);

// Plays `scene` on a width x height screen and shows `look` the game and its
// picture; a scene whose script fails fails the test, with the reason.
void ShootScene(const desktop::GalleryScene& scene, int width, int height, engine::render::Renderer& renderer,
                const GalleryLook& look, float pixelsPerPoint = 1.0f);
void ShootScene(const std::string& name, int width, int height, engine::render::Renderer& renderer,
                const GalleryLook& look, float pixelsPerPoint = 1.0f);

}  // namespace render_fixtures
