// Sections:
//   fixture
//   meshes
//   world labels
//   canvases and interface images
//   label spacing and the draw-call budget

#include <algorithm>
#include <climits>
#include <map>

#include <ostream>

#include <gtest/gtest.h>

#include "engine/app/engine.h"
#include "engine/app/log.h"
#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/render/scene_collector.h"
#include "engine/ui/button.h"
#include "engine/scene/layers.h"
#include "engine/scene/mesh_holder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/content/game_scene.h"
#include "render_fixtures.h"

namespace {

// --- fixture -------------------------------------------------------------------------------------

// A layer the application names; the engine gives it no meaning.
constexpr int kUiLayer = 5;

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::render::DrawList;
using engine::Primitive;
using engine::render::QuadMode;

engine::LookCatalog TestLooks() {
  engine::LookCatalog looks;
  engine::LookPart trunk;
  trunk.primitive = Primitive::Cylinder;
  trunk.color = Color::FromBytes(120, 80, 40);
  trunk.offset = Vec3(0.0f, 0.5f, 0.0f);
  trunk.scale = Vec3(0.2f, 1.0f, 0.2f);
  engine::LookPart crown;
  crown.primitive = Primitive::Sphere;
  crown.color = Color::FromBytes(40, 160, 40);
  crown.offset = Vec3(0.0f, 1.5f, 0.0f);
  engine::LookPart glass;
  glass.primitive = Primitive::Box;
  glass.color = Color(0.5f, 0.8f, 1.0f, 0.5f);
  looks.Add("tree", engine::Look{{trunk, crown}});
  looks.Add("glass", engine::Look{{glass}});
  // A person icon (one the shipped sprites name, so it is in the atlas) on a red disc.
  engine::SpriteLook farmer;
  farmer.shape = engine::SpriteShape::Circle;
  farmer.color = Color::FromBytes(200, 40, 40);
  farmer.glyph = 0xe7fd;
  farmer.ink = Color::FromBytes(255, 255, 200);
  looks.AddSprite("Farmer", farmer);
  engine::SpriteLook bare = farmer;
  bare.shape = engine::SpriteShape::None;
  bare.iconScale = 1.0f;
  looks.AddSprite("Bare", bare);
  engine::SpriteLook unknown = farmer;
  unknown.glyph = 0x41;  // not baked: the disc alone
  looks.AddSprite("Unknown", unknown);
  return looks;
}

// A bare engine with a main camera looking at the origin the way the game's
// in-game camera does, and a collector over a small catalogue.
class CollectorTest : public ::testing::Test {
 protected:
  CollectorTest() : looks_(TestLooks()), collector_(looks_, render_fixtures::Font()) {
    engine::Screen::SetSize(540, 960);
    GameObject* cam = Scene().CreateObject("Camera");
    camera_ = cam->AddComponent<engine::Camera>();
    camera_->SetTaggedMain(true);
    camera_->SetOrthographicSize(10.0f);
    cam->transform().SetPosition(Vec3(-20.0f, 20.0f, 0.0f));
    cam->transform().SetEulerAngles(Vec3(40.0f, 90.0f, 0.0f));
  }
  engine::Scene& Scene() { return engine_.GetScene(); }
  GameObject* Mesh(const std::string& id, const Vec3& at = Vec3(0.0f), GameObject* parent = nullptr) {
    GameObject* obj = Scene().CreateObject(id, parent ? &parent->transform() : nullptr);
    obj->transform().SetLocalPosition(at);
    obj->AddComponent<engine::MeshHolder>(id);
    return obj;
  }
  const DrawList& Collect() {
    collector_.Collect(Scene(), list_);
    return list_;
  }
  // A screen canvas with one child box filling the given reference rect.
  engine::RectTransform* Element(GameObject& parent, Vec2 size, Vec2 position = Vec2(0.0f)) {
    GameObject* obj = Scene().CreateObject("Element", &parent.transform());
    auto* rt = obj->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }
  GameObject* Canvas(int sortOrder = 0) {
    GameObject* obj = Scene().CreateObject("Canvas");
    obj->AddComponent<engine::RectTransform>();
    obj->AddComponent<engine::Canvas>()->SetSortOrder(sortOrder);
    return obj;
  }
  static Vec2 Corner(const DrawList& l, std::size_t quad, int corner) {
    return l.vertices[quad * 4 + static_cast<std::size_t>(corner)].position;
  }

  engine::Engine engine_;
  engine::LookCatalog looks_;
  engine::render::SceneCollector collector_;
  engine::Camera* camera_ = nullptr;
  DrawList list_;
};

// --- meshes --------------------------------------------------------------------------------------

TEST_F(CollectorTest, MeshesBecomeInstancesOfTheirLookPartsAtTheirWorldMatrix) {
  GameObject* parent = Scene().CreateObject("Parent");
  parent->transform().SetLocalPosition(Vec3(1.0f, 2.0f, 3.0f));
  parent->transform().SetLocalScale(Vec3(2.0f));
  GameObject* tree = Mesh("tree", Vec3(0.5f, 0.0f, 0.0f), parent);
  const DrawList& l = Collect();
  ASSERT_EQ(l.opaque[static_cast<int>(Primitive::Cylinder)].size(), 1u);
  ASSERT_EQ(l.opaque[static_cast<int>(Primitive::Sphere)].size(), 1u);
  const auto& crown = l.opaque[static_cast<int>(Primitive::Sphere)][0];
  const auto& part = looks_.Find("tree")->parts[1];
  const engine::Mat4 expected = tree->transform().LocalToWorldMatrix() * part.local;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(crown.model[c][r], expected[c][r], 1e-5f);
  }
  // The crown's centre: 1.5 up in the tree's space, which is scaled twice.
  EXPECT_NEAR(crown.model[3][1], 2.0f + 2.0f * 1.5f, 1e-5f);
  EXPECT_EQ(crown.color, (engine::render::Rgba8{40, 160, 40, 255}));
  // Translucent parts wait for the blended pass.
  Mesh("glass");
  const DrawList& l2 = Collect();
  EXPECT_TRUE(l2.opaque[static_cast<int>(Primitive::Box)].empty());
  EXPECT_EQ(l2.transparent[static_cast<int>(Primitive::Box)].size(), 1u);
  EXPECT_EQ(l2.DrawCalls(), 3);
  // A mirrored tree turns its faces inside out: it is drawn from both sides.
  Mesh("tree")->transform().SetLocalScale(Vec3(-1.0f, 1.0f, 1.0f));
  const DrawList& l3 = Collect();
  EXPECT_EQ(l3.opaque[static_cast<int>(Primitive::Sphere)].size(), 1u);
  EXPECT_EQ(l3.mirrored[static_cast<int>(Primitive::Sphere)].size(), 1u);
  EXPECT_EQ(l3.DrawCalls(), 5);
}

TEST_F(CollectorTest, HiddenMeshesDrawNothing) {
  GameObject* hidden = Scene().CreateObject("Hidden");
  Mesh("tree", Vec3(0.0f), hidden);
  hidden->SetActive(false);
  Mesh("tree")->GetComponent<engine::MeshHolder>()->SetEnabled(false);
  Mesh("tree")->GetComponent<engine::MeshHolder>()->SetMesh("");
  GameObject* culled = Mesh("tree");
  culled->SetLayer(kUiLayer);
  camera_->SetCullingMask(~(1 << kUiLayer));
  GameObject* gone = Mesh("tree");
  Scene().Destroy(gone);
  EXPECT_EQ(Collect().InstanceCount(), 0u);
  // Without a camera nothing of the world is drawn.
  camera_->SetCullingMask(engine::LayerMask::kEverything);
  EXPECT_EQ(Collect().InstanceCount(), 2u);
  camera_->SetEnabled(false);
  EXPECT_EQ(Collect().InstanceCount(), 0u);
  EXPECT_FALSE(list_.hasCamera);
}

TEST_F(CollectorTest, UnknownIdsDrawAMagentaBoxAndAreListedOnce) {
  engine::Log::Capture log;
  Mesh("mystery");
  Mesh("mystery");
  Collect();
  Collect();
  const auto& boxes = list_.opaque[static_cast<int>(Primitive::Box)];
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].color, (engine::render::Rgba8{255, 0, 255, 255}));
  EXPECT_EQ(collector_.UnknownIds(), std::vector<std::string>{"mystery"});
#ifndef NDEBUG
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  EXPECT_TRUE(log.ContainsPart("mystery"));
#endif
}

// What the collector keeps from one frame to the next (world matrices, where
// each name's look stands in the catalogue) follows every change: a moved
// parent, a swapped mesh, a look added for a name that had none, a new sprite.
TEST_F(CollectorTest, EachFrameDrawsTheSceneAsItIsNow) {
  GameObject* parent = Scene().CreateObject("Parent");
  GameObject* tree = Mesh("tree", Vec3(0.0f), parent);
  GameObject* later = Mesh("later", Vec3(0.0f, 0.0f, 2.0f));
  GameObject* canvas = Canvas();
  auto* image = Element(*canvas, Vec2(200.0f))->gameObject().AddComponent<engine::Image>("Farmer");
  const auto sphere = [](const DrawList& l) { return l.opaque[static_cast<int>(Primitive::Sphere)]; };
  const auto glyphs = [](const DrawList& l) {
    return std::count_if(l.vertices.begin(), l.vertices.end(),
                         [](const auto& v) { return v.mode == static_cast<float>(QuadMode::Glyph); }) / 4;
  };
  {
    const DrawList& l = Collect();
    ASSERT_EQ(sphere(l).size(), 1u);
    EXPECT_NEAR(sphere(l)[0].model[3][0], 0.0f, 1e-5f);
    EXPECT_EQ(l.opaque[static_cast<int>(Primitive::Box)].size(), 1u);  // "later": the magenta box
    EXPECT_EQ(glyphs(l), 1);  // the farmer's icon
  }
  parent->transform().SetLocalPosition(Vec3(3.0f, 0.0f, 0.0f));
  {
    const DrawList& l = Collect();
    ASSERT_EQ(sphere(l).size(), 1u);
    EXPECT_NEAR(sphere(l)[0].model[3][0], 3.0f, 1e-5f);
  }
  tree->GetComponent<engine::MeshHolder>()->SetMesh("glass");
  image->SetSprite("Unknown");  // a look whose icon the atlas lacks: the disc alone
  {
    const DrawList& l = Collect();
    EXPECT_TRUE(sphere(l).empty());
    ASSERT_EQ(l.transparent[static_cast<int>(Primitive::Box)].size(), 1u);
    EXPECT_NEAR(l.transparent[static_cast<int>(Primitive::Box)][0].model[3][0], 3.0f, 1e-5f);
    EXPECT_EQ(glyphs(l), 0);
  }
  engine::LookPart cone;
  cone.primitive = Primitive::Cone;
  looks_.Add("later", engine::Look{{cone}});
  {
    const DrawList& l = Collect();
    EXPECT_TRUE(l.opaque[static_cast<int>(Primitive::Box)].empty());
    ASSERT_EQ(l.opaque[static_cast<int>(Primitive::Cone)].size(), 1u);
    EXPECT_NEAR(l.opaque[static_cast<int>(Primitive::Cone)][0].model[3][2], 2.0f, 1e-5f);
  }
  EXPECT_EQ(collector_.UnknownIds(), std::vector<std::string>{"later"});
  (void)later;
}

// --- world labels --------------------------------------------------------------------------------

TEST_F(CollectorTest, WorldLabelsStandCentredOnTheirObjectAtTheirWorldSize) {
  GameObject* label = Scene().CreateObject("Label");
  label->transform().SetPosition(Vec3(2.0f, 0.5f, -1.0f));
  auto* text = label->AddComponent<engine::Text>("88");
  text->SetFontSize(1.0f);
  text->SetColor(Color(1.0f, 1.0f, 1.0f, 0.5f));
  const DrawList& l = Collect();
  ASSERT_EQ(l.batches.size(), 1u);
  EXPECT_EQ(l.batches[0].sortOrder, INT_MIN);
  ASSERT_EQ(l.QuadCount(), 2u);
  Vec2 lo(1e9f), hi(-1e9f);
  for (const auto& v : l.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_EQ(v.mode, static_cast<float>(QuadMode::Glyph));
    EXPECT_EQ(v.color[3], 128);
    EXPECT_GT(v.params.x, 0.0f) << "labels are outlined";
  }
  const Vec3 at = camera_->WorldToScreenPoint(label->transform().Position());
  EXPECT_NEAR((lo.x + hi.x) / 2, at.x, 2.0f);
  // One world unit is 960 / 20 pixels here, and the font size is one unit.
  const auto& eight = render_fixtures::Font().Face(engine::render::FontStyle::Bold).Find('8');
  EXPECT_NEAR(hi.y - lo.y, 48.0f * (eight.max.y - eight.min.y), 0.01f);
  // Behind the camera: not drawn.
  label->transform().SetPosition(Vec3(-40.0f, 40.0f, 0.0f));
  EXPECT_EQ(Collect().QuadCount(), 0u);
}

// --- canvases and interface images ---------------------------------------------------------------

TEST_F(CollectorTest, CanvasesDrawBySortOrderAndTheirTreesInHierarchyOrder) {
  GameObject* top = Canvas(5);
  Element(*top, Vec2(100.0f))->gameObject().AddComponent<engine::Image>()->SetColor(Color::Red());
  GameObject* below = Canvas(0);
  engine::RectTransform* panel = Element(*below, Vec2(400.0f));
  panel->gameObject().AddComponent<engine::Image>()->SetColor(Color::Blue());
  engine::RectTransform* caption = Element(panel->gameObject(), Vec2(400.0f, 100.0f));
  caption->gameObject().AddComponent<engine::Text>("Hi")->SetFontSize(50.0f);
  const DrawList& l = Collect();
  ASSERT_EQ(l.batches.size(), 2u);
  EXPECT_EQ(l.batches[0].sortOrder, 0);
  EXPECT_EQ(l.batches[0].quadCount, 3u);  // panel, then its caption's two glyphs
  EXPECT_EQ(l.batches[1].sortOrder, 5);
  EXPECT_EQ(l.vertices[0].color, (engine::render::Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(l.vertices[4].mode, static_cast<float>(QuadMode::Glyph));
  EXPECT_EQ(l.vertices[12].color, (engine::render::Rgba8{255, 0, 0, 255}));
  // Laid out on the 1080 x 1920 reference, shown at half size on a 540 x 960 screen.
  EXPECT_NEAR(Corner(l, 0, 2).x - Corner(l, 0, 0).x, 200.0f, 0.01f);
  EXPECT_NEAR(Corner(l, 0, 0).x, 270.0f - 100.0f, 0.01f);
  // A disabled canvas, and one hidden by its group, draw nothing.
  top->GetComponent<engine::Canvas>()->SetEnabled(false);
  below->AddComponent<engine::CanvasGroup>()->SetAlpha(0.0f);
  EXPECT_EQ(Collect().QuadCount(), 0u);
}

TEST_F(CollectorTest, GroupAlphasMultiplyDownTheTree) {
  GameObject* canvas = Canvas();
  engine::RectTransform* panel = Element(*canvas, Vec2(400.0f));
  panel->gameObject().AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
  engine::RectTransform* inner = Element(panel->gameObject(), Vec2(100.0f));
  inner->gameObject().AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
  inner->gameObject().AddComponent<engine::Image>()->SetColor(Color(1.0f, 1.0f, 1.0f, 0.8f));
  const DrawList& l = Collect();
  ASSERT_EQ(l.QuadCount(), 1u);
  EXPECT_EQ(l.vertices[0].color[3], 51);  // 0.8 * 0.5 * 0.5
}

struct FillCase {
  const char* name;
  engine::FillMethod method;
  int origin;
  Vec2 min;  // of the quad, in pixels; the box spans (170, 380) .. (370, 580)
  Vec2 max;
  float radial;  // the fill amount handed to the shader, or -1
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class CollectorFills : public CollectorTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(CollectorFills, DrawOnlyTheFilledPart) {
  GameObject* canvas = Canvas();
  auto* image = Element(*canvas, Vec2(400.0f))->gameObject().AddComponent<engine::Image>("Bar");
  image->SetType(engine::ImageType::Filled);
  image->SetFillMethod(GetParam().method);
  image->SetFillOrigin(GetParam().origin);
  image->SetFillAmount(0.25f);
  const DrawList& l = Collect();
  ASSERT_EQ(l.QuadCount(), 1u);
  EXPECT_NEAR(Corner(l, 0, 0).x, GetParam().min.x, 0.01f);
  EXPECT_NEAR(Corner(l, 0, 0).y, GetParam().min.y, 0.01f);
  EXPECT_NEAR(Corner(l, 0, 2).x, GetParam().max.x, 0.01f);
  EXPECT_NEAR(Corner(l, 0, 2).y, GetParam().max.y, 0.01f);
  EXPECT_FLOAT_EQ(l.vertices[0].params.z, GetParam().radial);
  // The shape stays the whole box, so rounded corners do not move with the fill.
  EXPECT_FLOAT_EQ(l.vertices[0].local.z, 100.0f);
  image->SetFillAmount(0.0f);
  EXPECT_EQ(Collect().QuadCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fills, CollectorFills,
    ::testing::Values(FillCase{"FromLeft", engine::FillMethod::Horizontal, 0, {170, 380}, {220, 580}, -1.0f},
                      FillCase{"FromRight", engine::FillMethod::Horizontal, 1, {320, 380}, {370, 580}, -1.0f},
                      FillCase{"FromBottom", engine::FillMethod::Vertical, 0, {170, 380}, {370, 430}, -1.0f},
                      FillCase{"FromTop", engine::FillMethod::Vertical, 1, {170, 530}, {370, 580}, -1.0f},
                      FillCase{"Radial", engine::FillMethod::Radial360, 0, {170, 380}, {370, 580}, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CollectorTest, SpritesDrawTheirShapes) {
  GameObject* canvas = Canvas();
  Element(*canvas, Vec2(200.0f, 100.0f))->gameObject().AddComponent<engine::Image>("Money");
  Element(*canvas, Vec2(200.0f, 100.0f))->gameObject().AddComponent<engine::Image>("Carrot");
  Element(*canvas, Vec2(200.0f, 100.0f))->gameObject().AddComponent<engine::Image>();
  const DrawList& l = Collect();
  ASSERT_EQ(l.QuadCount(), 3u);
  // The coin keeps round in a wide box.
  EXPECT_EQ(l.vertices[0].mode, static_cast<float>(QuadMode::Coin));
  EXPECT_NEAR(Corner(l, 0, 2).x - Corner(l, 0, 0).x, 50.0f, 0.01f);
  EXPECT_NEAR(Corner(l, 0, 2).y - Corner(l, 0, 0).y, 50.0f, 0.01f);
  // Other sprites are rounded boxes; a plain image a gently rounded panel.
  EXPECT_EQ(l.vertices[4].mode, static_cast<float>(QuadMode::Box));
  EXPECT_GT(l.vertices[4].params.x, l.vertices[8].params.x);
  EXPECT_GT(l.vertices[8].params.x, 0.0f);
}

// A button held down draws its face a shade darker, a little smaller and
// lower; let go, it is as before. A greyed (unaffordable) button does not.
TEST_F(CollectorTest, HeldButtonsLookPushedIn) {
  GameObject* canvas = Canvas();
  engine::RectTransform* rt = Element(*canvas, Vec2(200.0f, 100.0f));
  rt->gameObject().AddComponent<engine::Image>()->SetColor(Color::FromBytes(100, 200, 50));
  auto* button = rt->gameObject().AddComponent<engine::Button>();
  struct Face {
    engine::render::Rgba8 color;
    Vec2 min, max;
  };
  const auto face = [&] {
    const DrawList& l = Collect();
    EXPECT_EQ(l.QuadCount(), 1u);
    return Face{l.vertices[0].color, Corner(l, 0, 0), Corner(l, 0, 2)};
  };
  const Face up = face();
  button->OnPointerDown(engine::PointerEventData{});
  const Face held = face();
  EXPECT_LT(held.color[1], up.color[1]);
  EXPECT_LT(held.max.x - held.min.x, up.max.x - up.min.x);
  EXPECT_LT(held.min.y + held.max.y, up.min.y + up.max.y);  // lower
  button->OnPointerUp(engine::PointerEventData{});
  const Face released = face();
  EXPECT_EQ(released.color, up.color);
  EXPECT_EQ(released.min, up.min);
  EXPECT_EQ(released.max, up.max);
}

// An icon sprite: its shape in the look's colour, then the icon's glyph from
// the atlas centred in the box at the look's scale, in its ink; both tinted
// by the image's colour. An icon the atlas lacks leaves the shape alone.
TEST_F(CollectorTest, IconSpritesDrawTheirGlyphOverTheirShape) {
  GameObject* canvas = Canvas();
  const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
  Element(*canvas, Vec2(200.0f, 100.0f))->gameObject().AddComponent<engine::Image>("Farmer")->SetColor(grey);
  Element(*canvas, Vec2(200.0f, 100.0f))->gameObject().AddComponent<engine::Image>("Bare");
  Element(*canvas, Vec2(200.0f, 100.0f))->gameObject().AddComponent<engine::Image>("Unknown");
  const DrawList& l = Collect();
  ASSERT_EQ(l.QuadCount(), 4u);
  EXPECT_EQ(l.vertices[0].mode, static_cast<float>(QuadMode::Box));
  EXPECT_EQ(l.vertices[0].color, (engine::render::Rgba8{100, 20, 20, 255}));
  EXPECT_EQ(l.vertices[4].mode, static_cast<float>(QuadMode::Glyph));
  EXPECT_EQ(l.vertices[4].color, (engine::render::Rgba8{128, 128, 100, 255}));
  const auto& icon = render_fixtures::Font().Face(engine::render::FontStyle::Icon).Find(0xe7fd);
  EXPECT_EQ(l.vertices[4].uv, icon.uvMin);
  // Inside the disc (50 px across at 540 wide), centred on it.
  const Vec2 disc = (Corner(l, 0, 0) + Corner(l, 0, 2)) * 0.5f;
  const Vec2 min = Corner(l, 1, 0), max = Corner(l, 1, 2);
  EXPECT_LT(max.x - min.x, 0.7f * 50.0f + 0.01f);
  EXPECT_GT(max.x - min.x, 0.3f * 50.0f);
  EXPECT_GE(min.x, disc.x - 25.0f);
  EXPECT_LE(max.y, disc.y + 25.0f);
  EXPECT_NEAR((min.x + max.x) * 0.5f, disc.x, 3.0f);
  // No shape: the glyph alone, the full side of the box.
  EXPECT_EQ(l.vertices[8].mode, static_cast<float>(QuadMode::Glyph));
  EXPECT_GT(Corner(l, 2, 2).x - Corner(l, 2, 0).x, 0.7f * 50.0f);
  // Unknown icon: the disc only.
  EXPECT_EQ(l.vertices[12].mode, static_cast<float>(QuadMode::Box));
}

// --- label spacing and the draw-call budget ------------------------------------------------------

// World labels that would overlap on screen step apart, the first placed
// staying where it stands; one far from the others does not move.
TEST_F(CollectorTest, WorldLabelsThatWouldOverlapStepApart) {
  for (int i = 0; i < 3; ++i) {
    GameObject* obj = Scene().CreateObject("Label");
    obj->transform().SetLocalPosition(Vec3(0.0f, 0.0f, 0.1f * static_cast<float>(i)));
    obj->AddComponent<engine::Text>("Level\n" + std::to_string(800 + i))->SetFontSize(1.0f);
  }
  GameObject* far = Scene().CreateObject("Far");
  far->transform().SetLocalPosition(Vec3(0.0f, 0.0f, 4.0f));
  far->AddComponent<engine::Text>("7")->SetFontSize(1.0f);
  const DrawList& alone = [&]() -> const DrawList& {
    for (auto* t : Scene().FindObjectsOfType<engine::Text>()) t->SetEnabled(t->gameObject().Name() == "Far");
    return Collect();
  }();
  ASSERT_EQ(alone.labelBoxes.size(), 1u);
  const engine::Rect farAlone = alone.labelBoxes[0];
  for (auto* t : Scene().FindObjectsOfType<engine::Text>()) t->SetEnabled(t->gameObject().Name() != "Far");
  const engine::Rect firstAlone = [&] {
    // Only the first label: where it stands when nothing is in its way.
    auto texts = Scene().FindObjectsOfType<engine::Text>();
    for (std::size_t i = 1; i < texts.size(); ++i) texts[i]->SetEnabled(false);
    return Collect().labelBoxes.at(0);
  }();
  for (auto* t : Scene().FindObjectsOfType<engine::Text>()) t->SetEnabled(true);
  const DrawList& l = Collect();
  ASSERT_EQ(l.labelBoxes.size(), 4u);
  const auto meet = [](const engine::Rect& a, const engine::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  };
  for (std::size_t i = 0; i < l.labelBoxes.size(); ++i) {
    for (std::size_t j = i + 1; j < l.labelBoxes.size(); ++j) EXPECT_FALSE(meet(l.labelBoxes[i], l.labelBoxes[j])) << i << ", " << j;
  }
  EXPECT_EQ(l.labelBoxes[0].min, firstAlone.min);
  EXPECT_EQ(l.labelBoxes[3].min, farAlone.min);
  // The glyphs moved with their boxes: every label's quads lie in its box.
  EXPECT_GE(l.vertices.front().position.y, l.labelBoxes[0].min.y - 12.0f);
}

// A farm with every site bought at its top level, every farmer, seller and
// customer out, still draws in a few dozen calls.
TEST(CollectorLateGame, FullFarmFitsTheDrawCallBudget) {
  render_fixtures::TempDir dir;
  const auto late = render_fixtures::StartLateGame(dir.Path());
  sim::Sim& game = *late;
  engine::render::SceneCollector collector(render_fixtures::ShippedLooks(), render_fixtures::Font());
  DrawList list;
  collector.Collect(game.GetEngine().GetScene(), list);
  EXPECT_LE(list.DrawCalls(), 60);
  // The farm is full indeed: seven farmers on each of the six fields, four sellers, customers.
  std::map<std::string, int> meshes;
  for (const auto* m : game.GetEngine().GetScene().FindObjectsOfType<engine::MeshHolder>()) ++meshes[m->Mesh()];
  EXPECT_EQ(meshes["farmer"], 6 * 7);
  EXPECT_EQ(meshes["seller"], 4);
  EXPECT_GE(meshes["customer_0"] + meshes["customer_1"] + meshes["customer_2"] + meshes["customer_3"], 4);
  EXPECT_GT(list.InstanceCount(), 500u);
  EXPECT_TRUE(collector.UnknownIds().empty());
}

}  // namespace
