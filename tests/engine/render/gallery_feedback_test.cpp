// The gallery's scenes, checked for what the player reads while buying and
// earning: the money counter above a popup's dimming.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/gallery.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "render_fixtures.h"

namespace {

const desktop::GalleryScene& Scene(const std::string& name) {
  static const std::vector<desktop::GalleryScene> scenes = desktop::GalleryScenes();
  for (const auto& s : scenes) {
    if (s.name == name) return s;
  }
  ADD_FAILURE() << "no gallery scene " << name;
  return scenes.front();
}

// The pixels of `box` (screen pixels, y up) of a bottom-up RGBA picture.
std::vector<std::uint8_t> Crop(const std::vector<std::uint8_t>& rgba, int width, const engine::Rect& box) {
  std::vector<std::uint8_t> out;
  for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y) {
    for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
      out.insert(out.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i), rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
  }
  return out;
}

class OnScreenFeedback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine::render::Window::DisplayAvailable()) {
      GTEST_SKIP() << "no display to draw on: set DISPLAY or install xvfb-run (package xvfb)";
    }
    // One window for the whole run, never closed (closing the last window
    // unloads the GL driver, whose allocations would then read as leaks).
    static engine::render::Window* window = [] {
      engine::render::WindowOptions wo;
      wo.width = 540;
      wo.height = 960;
      wo.resizable = false;
      wo.samples = 0;
      wo.visible = false;
      return new engine::render::Window(wo);
    }();
    window->MakeCurrent();
  }
};

// With a popup open, the money counter shows exactly the pixels it shows
// with the popup closed: no dimming over it, no panel across it.
TEST_F(OnScreenFeedback, MoneyCounterIsTheSameWithAPopupOpenAsClosed) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  for (const char* name : {"popup-field", "popup-barn", "popup-market", "popup-building", "offline-reward"}) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1170, 2532}}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      std::ostringstream err;
      const bool ok = desktop::ShootScene(Scene(name), w, h, renderer, [&](sim::Sim& game, const desktop::GalleryShot& shot) {
        UIManager* ui = UIManager::Instance();
        engine::GameObject* popup = nullptr;
        for (engine::GameObject* p : {&ui->GetUIUpgrade()->gameObject(), &ui->GetUIUpgradeTimedResource()->gameObject(),
                                      ui->UIOfflineReward()->popup}) {
          if (p->ActiveSelf()) popup = p;
        }
        ASSERT_NE(popup, nullptr) << "no popup open";
        const engine::Rect counter = ui->MoneyItem()->GetComponent<engine::RectTransform>()->ScreenRect();
        ASSERT_GT(counter.Size().x, 20.0f);
        const std::vector<std::uint8_t> open = Crop(shot.rgba, w, counter);
        // The same frame drawn again with the popup gone.
        popup->SetActive(false);
        engine::render::RenderTarget target(w, h);
        target.Bind();
        renderer.Render(game.GetEngine().GetScene(), w, h);
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(renderer.ReadPixels(0, 0, w, h, rgba));
        engine::render::RenderTarget::BindDefault();
        popup->SetActive(true);
        const std::vector<std::uint8_t> closed = Crop(rgba, w, counter);
        ASSERT_EQ(open.size(), closed.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < open.size(); ++i) differ += open[i] != closed[i];
        EXPECT_EQ(differ, 0u) << "of " << open.size() << " channel values";
      }, err);
      EXPECT_TRUE(ok) << err.str();
    }
  }
}

}  // namespace
