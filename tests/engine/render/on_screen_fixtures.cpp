/*
 * Gives the on-screen tests their GL context, their pixels and their scenes. A test's set-up makes
 * the shared desktop window current, and the drawing and shooting helpers then work in whichever
 * context is current. Failures in the helpers are recorded without stopping the test.
 */
#include "on_screen_fixtures.h"

#include <sstream>

namespace render_fixtures {

engine::render::Window& SharedWindow(bool gles) {
  static engine::render::Window* windows[2] = {};
  // A reference to the slot, so the assignment below fills it; if the constructor throws, the slot
  // stays null and the next call tries again.
  engine::render::Window*& window = windows[gles ? 1 : 0];
  if (!window) {
    engine::render::WindowOptions wo;
    wo.width = 540;
    wo.height = 960;
    wo.resizable = false;
    wo.samples = 0;
    wo.gles = gles;
    wo.visible = !gles;
    window = new engine::render::Window(wo);  // kept to the end of the process, on purpose
  }
  return *window;
}

void OnScreenTest::SetUp() {
  if (!engine::render::Window::DisplayAvailable()) {
    // The skip returns from here, so window_ stays null and no window is made.
    GTEST_SKIP() << "no display to draw on: set DISPLAY or install xvfb-run (package xvfb)";
  }
  window_ = &SharedWindow();
  window_->MakeCurrent();
}

std::vector<std::uint8_t> DrawOffscreen(engine::render::Renderer& renderer, const engine::Scene& scene, int width,
                                        int height) {
  engine::render::RenderTarget target(width, height);
  target.Bind();
  renderer.Render(scene, width, height);
  std::vector<std::uint8_t> rgba;
  // Read while the target is still bound, since it is destroyed on return.
  EXPECT_TRUE(renderer.ReadPixels(0, 0, width, height, rgba));
  engine::render::RenderTarget::BindDefault();
  return rgba;
}

const desktop::GalleryScene& GalleryScene(const std::string& name) {
  // Static, so the returned reference outlives the call.
  static const std::vector<desktop::GalleryScene> scenes = desktop::GalleryScenes();
  for (const auto& s : scenes) {
    if (s.name == name) return s;
  }
  ADD_FAILURE() << "no gallery scene " << name;
  // ADD_FAILURE does not return, so the first scene stands in for an unknown name.
  return scenes.front();
}

void ShootScene(const desktop::GalleryScene& scene, int width, int height, engine::render::Renderer& renderer,
                const GalleryLook& look, float pixelsPerPoint) {
  std::ostringstream err;
  const bool ok = desktop::ShootScene(scene, width, height, renderer, look, err, pixelsPerPoint);
  EXPECT_TRUE(ok) << err.str();
}

void ShootScene(const std::string& name, int width, int height, engine::render::Renderer& renderer,
                const GalleryLook& look, float pixelsPerPoint) {
  ShootScene(GalleryScene(name), width, height, renderer, look, pixelsPerPoint);
}

}  // namespace render_fixtures
