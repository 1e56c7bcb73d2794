// Frames drawn for real on a display (a virtual one under xvfb-run in CI),
// read back and checked pixel by pixel.
//
// Sections:
//   pixels and the fixture
//   the farm, drawn
//   the gallery's scenes, checked on their pictures
#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include <set>

#include <gtest/gtest.h>

#include "apps/desktop/gallery.h"
#include "engine/camera/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/game_scene.h"
#include "game/core/farm.h"
#include "game/core/farm_sign.h"
#include "game/core/game_manager.h"
#include "game/sites/field.h"
#include "game/input/world_button.h"
#include "game/ui/label_card.h"
#include "game/ui/ui_farm_field.h"
#include "game/workers/truck.h"
#include "engine/input/box_collider.h"
#include "game/ui/ui_hud_bar.h"
#include "game/ui/ui_item.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_transition.h"
#include "engine/ui/button.h"
#include "game/ui/ui_upgrade_timed_resources.h"
#include "game/ui/ui_upgrade_item.h"
#include "game/ui/ui_upgrade.h"
#include "game/workers/barn.h"
#include "game/workers/seller_manager.h"
#include "on_screen_fixtures.h"
#include "render_fixtures.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// --- pixels and the fixture ----------------------------------------------------------------------

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  Vec3 At(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, width - 1);
    const int y = std::clamp(static_cast<int>(p.y), 0, height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Vec3(rgba[i], rgba[i + 1], rgba[i + 2]);
  }
  // The white pixels of a box: text, not grass, soil or meadow.
  int White(const engine::Rect& box) const {
    int n = 0;
    for (int y = static_cast<int>(box.min.y); y <= static_cast<int>(box.max.y); ++y) {
      for (int x = static_cast<int>(box.min.x); x <= static_cast<int>(box.max.x); ++x) {
        const Vec3 c = At(Vec2(static_cast<float>(x), static_cast<float>(y)));
        n += std::min({c.x, c.y, c.z}) >= 235.0f;
      }
    }
    return n;
  }
};

void ExpectColour(const Vec3& got, const Vec3& want, float tolerance, const char* what) {
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[c], want[c], tolerance) << what << ": got (" << got.x << ", " << got.y << ", " << got.z
                                            << "), want (" << want.x << ", " << want.y << ", " << want.z << ")";
  }
}

class OnScreen : public render_fixtures::OnScreenTest {
 protected:
  // The scene drawn into the bound frame buffer and read back.
  Pixels Draw(engine::render::Renderer& renderer, const engine::Scene& scene, int w, int h) {
    renderer.Render(scene, w, h);
    Pixels p;
    p.width = w;
    p.height = h;
    EXPECT_TRUE(renderer.ReadPixels(0, 0, w, h, p.rgba));
    return p;
  }
  Pixels DrawOffscreen(engine::render::Renderer& renderer, const engine::Scene& scene, int w, int h) {
    return Pixels{w, h, render_fixtures::DrawOffscreen(renderer, scene, w, h)};
  }
};

// --- the farm, drawn -----------------------------------------------------------------------------

// The shipped farm as a new player sees it: the first site's ground in the
// sun, the money counter's backdrop, its coin and its digits, and the site's
// number standing over the grass.
TEST_F(OnScreen, NewFarmShowsGroundCounterCoinAndLabels) {
  const int w = window_->FramebufferWidth(), h = window_->FramebufferHeight();
  render_fixtures::TempDir dir;
  sim::Sim game(render_fixtures::GameOptions(dir.Path(), w, h), content::ShippedSetup());
  // The game fades in from its loading cover; wait until it is gone.
  const engine::GameObject& cover = UIManager::Instance()->GetUITransition()->gameObject();
  game.Frames(1);
  for (int i = 0; i < 600 && cover.ActiveInHierarchy(); ++i) game.Frames(1);
  ASSERT_FALSE(cover.ActiveInHierarchy());
  const engine::Scene& scene = game.GetEngine().GetScene();
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);

  // Without the interface, the bare ground of site 0 beside its plots.
  engine::Canvas* canvas = UIManager::Instance()->gameObject().GetComponent<engine::Canvas>();
  canvas->SetEnabled(false);
  const Pixels world = Draw(renderer, scene, w, h);
  canvas->SetEnabled(true);
  const Pixels full = Draw(renderer, scene, w, h);
  window_->SwapBuffers();

  const Field* site = Farm::Current()->Fields().at(0);
  const Vec3 ground = camera->WorldToScreenPoint(site->transform().TransformPoint(Vec3(-3.2f, 0.0f, -0.5f)));
  ASSERT_TRUE(ground.x > 0 && ground.x < w && ground.y > 0 && ground.y < h);
  const auto* look = render_fixtures::ShippedLooks().Find(site->groundHolder->Mesh());
  ASSERT_NE(look, nullptr);
  const engine::Color albedo = look->parts.at(0).color;
  const Vec3 lit =
      engine::render::ShadeFlat(Vec3(albedo.r, albedo.g, albedo.b), Vec3(0, 1, 0), engine::render::Lighting{}) * 255.0f;
  ExpectColour(full.At(Vec2(ground)), glm::min(lit, Vec3(255.0f)), 3.0f, "sunlit ground of site 0");

  // The counter stands on the bar along the top, which hides the world under it.
  UIItem* money = UIManager::Instance()->MoneyItem();
  const auto* backdrop = UIManager::Instance()->hudBar->gameObject().GetComponent<engine::Image>();
  const engine::Rect box = money->GetComponent<engine::RectTransform>()->ScreenRect();
  const Vec2 inside(box.max.x - 6.0f, box.Center().y);
  const engine::Color tint = backdrop->GetColor();
  ExpectColour(full.At(inside), Vec3(tint.r, tint.g, tint.b) * 255.0f, 3.0f, "the bar behind the counter");

  // Its coin is gold, its digits white.
  const Vec3 coin = full.At(money->icon->GetComponent<engine::RectTransform>()->ScreenRect().Center());
  EXPECT_GT(coin.x, 200.0f);
  EXPECT_GT(coin.y, 140.0f);
  EXPECT_LT(coin.z, 120.0f);
  const engine::Rect digits = money->countText->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_GT(full.White(digits), world.White(digits) + 50) << "no digit of '" << money->countText->GetText() << "' drawn";

  // The site's number, a world label, stands white over the grass.
  const engine::Text* number = nullptr;
  for (const auto* t : scene.FindObjectsOfType<engine::Text>()) {
    if (t->gameObject().Name() == "Index" && t->transform().IsChildOf(site->transform())) number = t;
  }
  ASSERT_NE(number, nullptr);
  const Vec3 at = camera->WorldToScreenPoint(number->transform().Position());
  EXPECT_GT(full.White(engine::Rect{Vec2(at) - Vec2(15.0f), Vec2(at) + Vec2(15.0f)}), 10);

  const auto& stats = renderer.LastStats();
  EXPECT_GE(stats.drawCalls, 4);
  EXPECT_LE(stats.drawCalls, 60);
  EXPECT_GT(stats.instances, 100u);
  EXPECT_TRUE(renderer.UnknownMeshIds().empty());
}

// The full late-game farm, drawn offscreen: within the draw-call budget, and
// a real picture rather than a cleared screen.
TEST_F(OnScreen, LateGameFarmDrawsWithinTheBudget) {
  render_fixtures::TempDir dir;
  const auto late = render_fixtures::StartLateGame(dir.Path(), 540, 960, 10.0);
  sim::Sim& game = *late;
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  const Pixels p = DrawOffscreen(renderer, game.GetEngine().GetScene(), 540, 960);
  EXPECT_LE(renderer.LastStats().drawCalls, 60);
  // The opening view holds the carrots, the bakery and the yard.
  EXPECT_GT(renderer.LastStats().instances, 800u);
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4 * 7) {
    colours.insert(static_cast<std::uint32_t>(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]));
  }
  EXPECT_GT(colours.size(), 100u);
}

// The browser build draws through OpenGL ES 3.0 (WebGL2) with the ES version
// of every shader: the same frame drawn that way matches the desktop one.
TEST_F(OnScreen, OpenGlEsContextDrawsTheSameFrame) {
  engine::render::Window* es = nullptr;
  try {
    es = &render_fixtures::SharedWindow(true);
  } catch (const engine::render::WindowError& e) {
    GTEST_SKIP() << "no OpenGL ES 3.0 context on this display: " << e.what();
  }
  render_fixtures::TempDir dir;
  sim::Sim game(render_fixtures::GameOptions(dir.Path(), 540, 960), content::ShippedSetup());
  game.Wait(3.0);
  auto draw = [&](engine::render::Window& window) {
    window.MakeCurrent();
    engine::render::Renderer renderer(render_fixtures::ShippedLooks());
    return DrawOffscreen(renderer, game.GetEngine().GetScene(), 540, 960);
  };
  const Pixels desktop = draw(*window_);
  const Pixels mobile = draw(*es);
  window_->MakeCurrent();
  ASSERT_EQ(desktop.rgba.size(), mobile.rgba.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < desktop.rgba.size(); ++i) {
    differ += std::abs(static_cast<int>(desktop.rgba[i]) - static_cast<int>(mobile.rgba[i])) > 2;
  }
  EXPECT_LT(differ, desktop.rgba.size() / 1000) << differ << " channels differ";
}

// A browser may lose the GL context (a phone putting the tab away) and give
// it back empty: the renderer makes its objects again and draws the same frame.
TEST_F(OnScreen, RecreatedGlObjectsDrawTheSameFrame) {
  render_fixtures::TempDir dir;
  sim::Sim game(render_fixtures::GameOptions(dir.Path(), 540, 960), content::ShippedSetup());
  game.Wait(3.0);
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  engine::render::RenderTarget target(540, 960);
  target.Bind();
  const Pixels before = Draw(renderer, game.GetEngine().GetScene(), 540, 960);
  renderer.RecreateGlObjects();  // the old objects are deleted: nothing of them may be used again
  const Pixels after = Draw(renderer, game.GetEngine().GetScene(), 540, 960);
  engine::render::RenderTarget::BindDefault();
  EXPECT_EQ(renderer.LastStats().drawCalls > 0, true);
  EXPECT_TRUE(before.rgba == after.rgba);
}

// --- the gallery's scenes, checked on their pictures --------------------------

Pixels Of(const desktop::GalleryShot& shot) { return Pixels{shot.width, shot.height, shot.rgba}; }

bool Meet(const engine::Rect& a, const engine::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// World labels, the tutorial's hand among them (a sprite label): in the
// late-game farm, at both ends of the line, by an unaffordable unlock price
// and with the hand out in the new game and the first loop, no two boxes
// meet (so the hand covers no price) and none reaches under the bar.
TEST_F(OnScreen, GalleryWorldLabelsNeverMeetNorSlipUnderTheBar) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  for (const char* name : {"late-game", "new-game", "first-loop", "unlock-poor", "line-start", "line-end"}) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(w) + "x" + std::to_string(h));
      render_fixtures::ShootScene(name, w, h, renderer, [&](sim::Sim&, const desktop::GalleryShot&) {
        const std::vector<engine::Rect>& boxes = renderer.LastLabelBoxes();
        EXPECT_GE(boxes.size(), 3u);
        const float barBottom = UIManager::Instance()->hudBar->bar->ScreenRect().min.y;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
          EXPECT_LE(boxes[i].max.y, barBottom + 0.5f) << "label " << i << " under the bar";
          for (std::size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(Meet(boxes[i], boxes[j])) << i << " meets " << j;
        }
      });
    }
  }
}

// The screen box of a local box (centre, size) on an object, through the main camera.
engine::Rect ScreenBox(const engine::Transform& t, const Vec3& centre, const Vec3& size) {
  const engine::Camera* camera = engine::Camera::Main();
  engine::Rect r{Vec2(1e9f), Vec2(-1e9f)};
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = centre + size * 0.5f * Vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
    const Vec2 p(camera->WorldToScreenPoint(t.TransformPoint(corner)));
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}

// The screen box of a mesh as drawn: every part of its look, each a unit shape
// placed by the part's matrix on the object.
engine::Rect DrawnBox(const engine::GameObject& obj) {
  engine::Rect r{Vec2(1e9f), Vec2(-1e9f)};
  const engine::MeshHolder* holder = obj.GetComponent<engine::MeshHolder>();
  const engine::Look* look = holder ? render_fixtures::ShippedLooks().Find(holder->Mesh()) : nullptr;
  if (!look) return r;
  const engine::Camera* camera = engine::Camera::Main();
  for (const engine::LookPart& part : look->parts) {
    for (int i = 0; i < 8; ++i) {
      const glm::vec4 corner(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1.0f);
      const Vec2 p(camera->WorldToScreenPoint(obj.transform().TransformPoint(Vec3(part.local * corner))));
      r.min = glm::min(r.min, p);
      r.max = glm::max(r.max, p);
    }
  }
  return r;
}

// Every scene of the gallery, and farms 5, 15 and 30 minutes in, on phones
// upright and turned: the label cards on screen never meet one another, the
// truck, the barn, the market nor the sign to the next farm (whose title stands
// above its price, as upright) and stay inside the screen across the line (along it they slide
// off as the view moves); every text the renderer drew lies wholly on screen
// below the bar, no two world labels meet, and each stands at least 12
// points high (36 pixels on a phone at 3 pixels a point).
TEST_F(OnScreen, GalleryCardsAndTextsFitPhonesUprightAndTurned) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  struct Screen {
    int w, h;
    float ppp;
  };
  for (const Screen& screen : {Screen{1170, 2532, 3.0f}, Screen{1080, 1920, 3.0f}, Screen{2532, 1170, 3.0f},
                               Screen{844, 390, 1.0f}}) {
    for (const desktop::GalleryScene& scene : desktop::GalleryScenes()) {
      const std::string at = scene.name + " at " + std::to_string(screen.w) + "x" + std::to_string(screen.h);
      SCOPED_TRACE(at);
      render_fixtures::ShootScene(scene, screen.w, screen.h, renderer, [&](sim::Sim& game, const desktop::GalleryShot&) {
        const float w = static_cast<float>(screen.w);
        const float viewTop = UIManager::Instance()->hudBar->bar->ScreenRect().min.y;
        const float minSize = 12.0f * screen.ppp;
        int world = 0;
        for (const engine::render::DrawnText& t : renderer.LastTexts()) {
          EXPECT_GE(t.size, minSize - 0.01f) << (t.world ? "a world label" : "an interface text") << " drawn "
                                             << t.size << " px high";
          if (!t.world) continue;
          ++world;
          EXPECT_TRUE(t.box.min.x >= 0.0f && t.box.max.x <= w && t.box.min.y >= 0.0f && t.box.max.y <= viewTop + 0.5f)
              << "a label crosses the screen's edge or the bar";
        }
        EXPECT_GE(world, 2);
        const std::vector<engine::Rect>& labels = renderer.LastLabelBoxes();
        for (std::size_t i = 0; i < labels.size(); ++i) {
          for (std::size_t j = i + 1; j < labels.size(); ++j) EXPECT_FALSE(Meet(labels[i], labels[j])) << i << " meets " << j;
        }

        // The cards: the boxes of their faces as drawn.
        const bool across = screen.w > screen.h;
        std::vector<engine::Rect> cards;
        for (const LabelCard* card : game.GetEngine().GetScene().FindObjectsOfType<LabelCard>()) {
          // A site's face is under its locked or unlocked part, the barn's and the market's on the card.
          std::vector<const engine::GameObject*> backs;
          for (const auto& part : card->gameObject().Children()) {
            backs.push_back(part.get());
            for (const auto& back : part->Children()) backs.push_back(back.get());
          }
          {
            for (const engine::GameObject* back : backs) {
              if (back->Name() != "Back" || !back->ActiveInHierarchy()) continue;
              const engine::Rect box = ScreenBox(back->transform(), Vec3(0.0f), Vec3(1.0f, 0.1f, 1.0f));
              if (box.max.x < 0.0f || box.min.x > w || box.max.y < 0.0f || box.min.y > viewTop) continue;
              cards.push_back(box);
              if (across) {
                EXPECT_TRUE(box.min.y >= 0.0f && box.max.y <= viewTop) << "a card crosses the bottom edge or the bar";
              } else {
                EXPECT_TRUE(box.min.x >= 0.0f && box.max.x <= w) << "a card crosses a side of the screen";
              }
            }
          }
        }
        EXPECT_GE(cards.size(), 1u);
        const Truck* truck = Farm::Current()->GetTruck();
        const engine::BoxCollider* body = truck ? truck->gameObject().GetComponentInChildren<engine::BoxCollider>() : nullptr;
        for (std::size_t i = 0; i < cards.size(); ++i) {
          if (body && body->gameObject().ActiveInHierarchy()) {
            EXPECT_FALSE(Meet(cards[i], ScreenBox(body->transform(), body->Center(), body->Size()))) << "a card covers the truck";
          }
          for (std::size_t j = i + 1; j < cards.size(); ++j) EXPECT_FALSE(Meet(cards[i], cards[j])) << "two cards meet";
        }
        // What stands tall by the cards: the barn, the market and the buildings of the sites as
        // drawn, the sign to the next farm (its post and its board's button). No card covers any
        // of them.
        std::vector<std::pair<const char*, engine::Rect>> tall;
        const auto building = [](const engine::Component* site) -> const engine::GameObject* {
          if (!site) return nullptr;
          for (const auto& child : site->gameObject().Children()) {
            if (child->Name() == "Building") return child.get();
          }
          return nullptr;
        };
        if (const engine::GameObject* barn = building(Farm::Current()->GetBarn())) {
          tall.emplace_back("the barn", DrawnBox(*barn));
        }
        if (const engine::GameObject* market = building(Farm::Current()->GetSellerManager())) {
          tall.emplace_back("the market", DrawnBox(*market));
        }
        for (const Field* site : Farm::Current()->Fields()) {
          if (const engine::GameObject* house = building(site)) tall.emplace_back("a site's building", DrawnBox(*house));
        }
        const FarmSign* sign = Farm::Current()->gameObject().GetComponentInChildren<FarmSign>(true);
        if (sign && sign->board && sign->board->ActiveInHierarchy()) {
          for (const auto& part : sign->board->Children()) {
            if (part->Name() == "Post") tall.emplace_back("the sign's post", DrawnBox(*part));
          }
          const engine::BoxCollider* face = sign->button->gameObject().GetComponent<engine::BoxCollider>();
          tall.emplace_back("the sign's button", ScreenBox(face->transform(), face->Center(), face->Size()));
          // The sign reads as upright on either screen: its title above its price.
          if (sign->priceText && !sign->priceText->GetText().empty()) {
            const engine::Camera* camera = engine::Camera::Main();
            const Vec2 title(camera->WorldToScreenPoint(sign->titleText->transform().Position()));
            const Vec2 price(camera->WorldToScreenPoint(sign->priceText->transform().Position()));
            EXPECT_GT(title.y - price.y, std::max(0.5f * minSize, std::abs(title.x - price.x)))
                << "the sign's title is not above its price: title at " << title.x << ", " << title.y << ", price at "
                << price.x << ", " << price.y;
          }
        }
        for (const engine::Rect& card : cards) {
          for (const auto& [what, box] : tall) EXPECT_FALSE(Meet(card, box)) << "a card covers " << what;
        }
      }, screen.ppp);
    }
  }
}

// Each popup's rows show an icon of at least two colours (a glyph on its
// badge, not a flat disc); the tutorial's hand in a popup stands clear of its
// prices; a price the money does not reach greys its button.
TEST_F(OnScreen, GalleryPopupIconsHandAndUnaffordableButtons) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  const int w = 540, h = 960;
  std::map<std::string, Vec3> upgradeButton;
  for (const char* name : {"popup-field", "popup-field-poor", "popup-barn", "popup-market", "popup-building"}) {
    SCOPED_TRACE(name);
    render_fixtures::ShootScene(name, w, h, renderer, [&](sim::Sim&, const desktop::GalleryShot& shot) {
      const Pixels px = Of(shot);
      UIUpgrade* popup = UIManager::Instance()->GetUIUpgrade();
      if (std::string(name) == "popup-building") popup = UIManager::Instance()->GetUIUpgradeTimedResource();
      ASSERT_TRUE(popup->IsActiveAndEnabled());
      int rows = 0;
      for (const UIUpgradeItem* row : popup->items) {
        if (!row->gameObject().ActiveInHierarchy()) continue;
        ++rows;
        // Inside the icon's disc: besides its main colour (a shade darker at
        // the bottom) a second one, far from it, on a good share: the glyph.
        const engine::Rect box = row->icon->GetComponent<engine::RectTransform>()->ScreenRect();
        const Vec2 c = box.Center();
        const float r = 0.45f * std::min(box.Size().x, box.Size().y);
        std::vector<Vec3> inside;
        std::map<int, std::pair<int, Vec3>> buckets;
        for (float y = -r; y <= r; y += 1.0f) {
          for (float x = -r; x <= r; x += 1.0f) {
            if (x * x + y * y > r * r) continue;
            const Vec3 p = px.At(c + Vec2(x, y));
            inside.push_back(p);
            auto& b = buckets[(static_cast<int>(p.x) / 48) * 100 + (static_cast<int>(p.y) / 48) * 10 + static_cast<int>(p.z) / 48];
            ++b.first;
            b.second += p;
          }
        }
        const auto main = std::max_element(buckets.begin(), buckets.end(),
                                           [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
        const Vec3 mainColour = main->second.second / static_cast<float>(main->second.first);
        const auto far = std::count_if(inside.begin(), inside.end(), [&](const Vec3& p) { return glm::length(p - mainColour) > 90.0f; });
        const int big = 1 + (static_cast<std::size_t>(far) * 33 >= inside.size() ? 1 : 0);
        EXPECT_GE(big, 2) << "row " << row->upgradeText->GetText() << ": a flat icon";
      }
      EXPECT_GE(rows, 3);
      // The hand, when the tutorial shows it, beside the prices, not on them.
      popup->ShowOnBoardingHand(true);
      const engine::Rect hand = popup->onBoardingHand->GetComponent<engine::RectTransform>()->ScreenRect();
      for (const engine::Text* price : {popup->upgradeText, popup->automationUpgradeText}) {
        EXPECT_FALSE(Meet(hand, price->GetComponent<engine::RectTransform>()->ScreenRect())) << "the hand covers a price";
      }
      popup->ShowOnBoardingHand(false);
      const engine::Rect button = popup->upgradeButton->GetComponent<engine::RectTransform>()->ScreenRect();
      upgradeButton[name] = px.At(button.min + Vec2(12.0f, 12.0f));
      if (std::string(name).rfind("popup-field", 0) == 0) {
        EXPECT_EQ(popup->upgradeButton->IsInteractable(), std::string(name) == "popup-field");
      }
    });
  }
  const Vec3 rich = upgradeButton["popup-field"], poor = upgradeButton["popup-field-poor"];
  EXPECT_GT(glm::length(rich - poor), 60.0f) << "the unaffordable button looks like the affordable one";
  // Grey: its channels close together; the affordable one green.
  EXPECT_LT(std::max({poor.x, poor.y, poor.z}) - std::min({poor.x, poor.y, poor.z}), 12.0f);
  EXPECT_GT(rich.y, rich.x + 40.0f);
}

// The world's unlock button of a site the money does not reach is grey, and
// green again the frame the money covers its price.
TEST_F(OnScreen, GalleryUnlockButtonGreyUntilTheMoneyCoversThePrice) {
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  const int w = 540, h = 960;
  render_fixtures::ShootScene("unlock-poor", w, h, renderer, [&](sim::Sim& game, const desktop::GalleryShot& shot) {
    const Field* site = nullptr;
    for (const Field* f : Farm::Current()->Fields()) {
      if (f->UnlockButtonShown()) site = f;
    }
    ASSERT_NE(site, nullptr) << "no unlock button out";
    ASSERT_FALSE(site->ui->UnlockAffordable());
    // The button's top face, on a grid: its own colour wherever the price's
    // text leaves it bare.
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Transform& button = site->ui->unlockButton->transform();
    const auto shares = [&](const Pixels& px) {
      int green = 0, grey = 0, n = 0;
      for (float x = -1.3f; x <= 1.31f; x += 0.26f) {
        for (float z = -0.5f; z <= 0.51f; z += 0.25f) {
          const Vec3 p = px.At(Vec2(camera->WorldToScreenPoint(button.TransformPoint(Vec3(x, 0.27f, z)))));
          const float hi = std::max({p.x, p.y, p.z}), lo = std::min({p.x, p.y, p.z});
          ++n;
          green += p.y > std::max(p.x, p.z) + 30.0f;
          grey += hi - lo < 14.0f && hi < 215.0f && lo > 60.0f;
        }
      }
      return std::pair{static_cast<float>(green) / n, static_cast<float>(grey) / n};
    };
    const auto [poorGreen, poorGrey] = shares(Of(shot));
    EXPECT_EQ(poorGreen, 0.0f) << "an unaffordable unlock button shows green";
    EXPECT_GT(poorGrey, 0.25f);

    GameManager::Instance()->IncreaseMoney(1e12);
    EXPECT_TRUE(site->ui->UnlockAffordable());
    const Pixels rich = DrawOffscreen(renderer, game.GetEngine().GetScene(), w, h);
    const auto [richGreen, richGrey] = shares(rich);
    EXPECT_GT(richGreen, 0.25f) << "the affordable unlock button is not green";
    EXPECT_LT(richGrey, poorGrey / 3.0f) << "grey left on the affordable button";  // the text's rim is greyish
  });
}

}  // namespace
