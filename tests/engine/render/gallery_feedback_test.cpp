// The gallery's scenes, checked for what the player reads while buying and
// earning: the money counter above a popup's dimming, the amount of a sale.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "apps/desktop/gallery.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_manager.h"
#include "game/core/utility_value_to_text.h"
#include "game/ui/ui_feedback.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_offline_reward_popup.h"
#include "game/ui/ui_upgrade.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "on_screen_fixtures.h"
#include "render_fixtures.h"

namespace {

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

using OnScreenFeedback = render_fixtures::OnScreenTest;

// With a popup open, the money counter shows exactly the pixels it shows
// with the popup closed: no dimming over it, no panel across it.
TEST_F(OnScreenFeedback, MoneyCounterIsTheSameWithAPopupOpenAsClosed) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  for (const char* name : {"popup-field", "popup-barn", "popup-market", "popup-building", "offline-reward"}) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1170, 2532}}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      render_fixtures::ShootScene(name, w, h, renderer, [&](sim::Sim& game, const desktop::GalleryShot& shot) {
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
        const std::vector<std::uint8_t> rgba = render_fixtures::DrawOffscreen(renderer, game.GetEngine().GetScene(), w, h);
        popup->SetActive(true);
        const std::vector<std::uint8_t> closed = Crop(rgba, w, counter);
        ASSERT_EQ(open.size(), closed.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < open.size(); ++i) differ += open[i] != closed[i];
        EXPECT_EQ(differ, 0u) << "of " << open.size() << " channel values";
      });
    }
  }
}

// The "sale" scene is drawn within half a second of a sale: the amount sold,
// "+" and its short number, rises over the market in the gallery's picture
// (light text on the farm), and coins are on their way to the counter.
TEST_F(OnScreenFeedback, SaleSceneShowsTheRisingAmountWithinHalfASecond) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1170, 2532}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    render_fixtures::ShootScene("sale", w, h, renderer, [&](sim::Sim& game, const desktop::GalleryShot& shot) {
      const auto feedback = game.GetEngine().GetScene().FindObjectsOfType<UIFeedback>();
      ASSERT_EQ(feedback.size(), 1u);
      const UIFeedback::Rising* shown = nullptr;
      for (const UIFeedback::Rising& r : feedback.front()->RisingTexts()) {
        if (r.live) shown = &r;
      }
      ASSERT_NE(shown, nullptr) << "no amount rising";
      EXPECT_LE(shown->age, 0.5f);
      EXPECT_EQ(shown->text->GetText(), "+" + UtilityValueToText::FormatNumber(GameManager::Instance()->Money() - 5000.0));
      EXPECT_GT(feedback.front()->CoinsInFlight(), 0);
      // Its glyphs on the picture: bright yellow pixels inside its box.
      const engine::Rect box = shown->text->GetComponent<engine::RectTransform>()->ScreenRect();
      int yellow = 0;
      for (int y = std::max(0, static_cast<int>(box.min.y)); y < std::min(h, static_cast<int>(box.max.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(box.min.x)); x < std::min(w, static_cast<int>(box.max.x)); ++x) {
          const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
          yellow += shot.rgba[i] > 200 && shot.rgba[i + 1] > 170 && shot.rgba[i + 2] < 120;
        }
      }
      EXPECT_GT(yellow, 100) << "the amount does not show";
    });
  }
}

// The "level-up" scene: the purchase's burst of coins is out.
TEST_F(OnScreenFeedback, LevelUpSceneShowsItsBurst) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  render_fixtures::ShootScene("level-up", 540, 960, renderer, [&](sim::Sim& game, const desktop::GalleryShot&) {
    const auto feedback = game.GetEngine().GetScene().FindObjectsOfType<UIFeedback>();
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback.front()->BurstsShowing(), 1);
    EXPECT_EQ(UIManager::Instance()->GetUIUpgrade()->nameText->GetText(), "Carrots - Level 2");
  });
}

}  // namespace
