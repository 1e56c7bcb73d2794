/*
 * Checks the UI layer from the outside: splitting text with inline sprite tags into runs, turning
 * anchors and pivots into screen rectangles, and carrying a touch through raycasts to a button
 * click. The parsing and layout tests are tables of cases, each giving an input and its exact
 * expected result. The raycast and button tests share a fixture that owns an engine and stacks
 * overlapping boxes on the screen centre, so that hierarchy, sort order and groups decide what is
 * hit. Touches are fed to the touch source first and take effect when frames are run, so feeding
 * and stepping must alternate in the order a test means.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/app/engine.h"
#include "engine/input/event_system.h"
#include "engine/input/touch_source.h"
#include "engine/scene/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// A layer the application names; the engine gives it no meaning.
constexpr int kUiLayer = 5;

constexpr float kDt = 1.0f / 60;

// ---- inline sprite tags ---------------------------------------------------

TextRun T(std::string s) { return TextRun{TextRun::Kind::Text, std::move(s), {}, -1}; }
TextRun Named(std::string n) { return TextRun{TextRun::Kind::Sprite, {}, std::move(n), -1}; }
TextRun Indexed(int i) { return TextRun{TextRun::Kind::Sprite, {}, {}, i}; }

struct ParseCase {
  const char* text;
  std::vector<TextRun> runs;
};

class SpriteTags : public ::testing::TestWithParam<ParseCase> {};

// Parsing happens in the constructor here; the setter path is covered by the tests below. The raw
// string and the runs are both checked, since parsing must not alter what GetText returns.
TEST_P(SpriteTags, SplitIntoTextAndSpriteRuns) {
  Text text(GetParam().text);
  EXPECT_EQ(text.GetText(), GetParam().text);  // the raw string is kept
  EXPECT_EQ(text.Runs(), GetParam().runs);
}

// The accepted forms differ in letter case, in quotes around the name and in extra attributes,
// which are dropped. Text around a tag keeps its spaces and line breaks. In "<<sprite=1>>" only
// the inner part is a tag, so the first "<" and the last ">" survive as text runs. A stretch
// holding several unrecognised tags must stay one single text run.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpriteTags,
    ::testing::Values(ParseCase{"", {}}, ParseCase{"Level\n12", {T("Level\n12")}},
                      ParseCase{"<sprite name=\"Money\">1.2M", {Named("Money"), T("1.2M")}},
                      ParseCase{"Unlock\n<sprite name=\"Money\"> 1.5K", {T("Unlock\n"), Named("Money"), T(" 1.5K")}},
                      ParseCase{"<sprite=0><sprite=12>x", {Indexed(0), Indexed(12), T("x")}},
                      ParseCase{"a<SPRITE index=3>b", {T("a"), Indexed(3), T("b")}},
                      ParseCase{"<sprite name=Coin tint=1>", {Named("Coin")}},
                      // Malformed or foreign tags stay as written.
                      ParseCase{"<sprite name=\"Money\"", {T("<sprite name=\"Money\"")}},
                      ParseCase{"<sprite=>1 <b>2</b> <3", {T("<sprite=>1 <b>2</b> <3")}},
                      ParseCase{"<<sprite=1>>", {T("<"), Indexed(1), T(">")}}));

// PlainText leaves out the sprite tag, whereas GetText would still return it. The second SetText
// shows that no sprite run remains from the first string.
TEST(TextTest, PlainTextDropsSpriteTags) {
  Text text;
  text.SetText("<sprite name=\"Money\">Max");
  EXPECT_EQ(text.PlainText(), "Max");
  text.SetText("COOK");
  EXPECT_EQ(text.Runs(), (std::vector<TextRun>{T("COOK")}));
}

// One Text set to every case in turn reparses into the runs it already has:
// each time it must read exactly as a fresh parse, whatever came before.
TEST(TextTest, ReusedRunsMatchAFreshParseAfterEveryChange) {
  Text text;
  // The order makes the run count go 2, 3, 1, 0, 3, 2, and the first run change between sprite and
  // text. A name, index or extra run left over from the previous text would therefore show up in
  // the comparison.
  for (const ParseCase& c : {ParseCase{"<sprite name=\"Money\">1.2M", {Named("Money"), T("1.2M")}},
                             ParseCase{"a<SPRITE index=3>b", {T("a"), Indexed(3), T("b")}},
                             ParseCase{"COOK", {T("COOK")}}, ParseCase{"", {}},
                             ParseCase{"<sprite=0><sprite=12>x", {Indexed(0), Indexed(12), T("x")}},
                             ParseCase{"<sprite name=\"Money\">1.2M", {Named("Money"), T("1.2M")}}}) {
    text.SetText(c.text);
    EXPECT_EQ(text.Runs(), c.runs) << c.text;
  }
}

// The two-part setter reads as the joined text, also when a part is a view of
// the text itself.
TEST(TextTest, TwoPartsReadAsTheJoinedText) {
  Text text;
  text.SetText("<sprite name=\"Money\">", "15K");
  EXPECT_EQ(text.GetText(), "<sprite name=\"Money\">15K");
  EXPECT_EQ(text.Runs(), (std::vector<TextRun>{Named("Money"), T("15K")}));
  // Setting the same two parts again must leave the text as it is, neither emptied nor appended
  // to.
  text.SetText("<sprite name=\"Money\">", "15K");  // unchanged
  EXPECT_EQ(text.GetText(), "<sprite name=\"Money\">15K");
  const std::string_view self = text.GetText();
  // The tag is 21 characters and the amount 3, so these views swap the two halves of the
  // 24-character text. Both point into the string being replaced: a setter that overwrote it
  // before reading both parts would produce garbage. The view is not used after this call.
  text.SetText(self.substr(self.size() - 3), self.substr(0, 21));
  EXPECT_EQ(text.GetText(), "15K<sprite name=\"Money\">");
  EXPECT_EQ(text.Runs(), (std::vector<TextRun>{T("15K"), Named("Money")}));
}

// ---- layout -------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  int screenW, screenH;
  // 0 scales the canvas by screen width, 1 by screen height.
  float match;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  float scale;  // the element's local scale
  Rect expected;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// The rectangle is read without running a frame, so it must already reflect every setter called on
// the element, its panel and the canvas. The panel is smaller than the screen, which shows that
// anchors refer to the parent's rectangle.
TEST_P(Layout, ScreenRectFollowsAnchorsPivotAndCanvasScale) {
  const LayoutCase& c = GetParam();
  Engine engine;
  Screen::SetSize(c.screenW, c.screenH);
  GameObject* canvasObj = engine.GetScene().CreateObject("Canvas");
  canvasObj->AddComponent<Canvas>()->SetMatchWidthOrHeight(c.match);
  canvasObj->AddComponent<RectTransform>();
  // A centred 540 x 960 panel holds the element.
  GameObject* panel = canvasObj->CreateChild("Panel");
  auto* prt = panel->AddComponent<RectTransform>();
  prt->SetSizeDelta(Vec2(540, 960));
  GameObject* el = panel->CreateChild("Element");
  el->transform().SetLocalScale(Vec3(c.scale));
  auto* rt = el->AddComponent<RectTransform>();
  rt->SetAnchors(c.anchorMin, c.anchorMax);
  rt->SetPivot(c.pivot);
  rt->SetAnchoredPosition(c.anchoredPosition);
  rt->SetSizeDelta(c.sizeDelta);
  // The result is in screen pixels, after the canvas scale and the element's own scale.
  const Rect r = rt->ScreenRect();
  EXPECT_NEAR(r.min.x, c.expected.min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, c.expected.min.y, 1e-3f);
  EXPECT_NEAR(r.max.x, c.expected.max.x, 1e-3f);
  EXPECT_NEAR(r.max.y, c.expected.max.y, 1e-3f);
  // Edges count as inside, a hair beyond does not.
  EXPECT_TRUE(rt->Contains(c.expected.min));
  EXPECT_TRUE(rt->Contains(c.expected.max));
  // The offset of 0.01 is ten times the tolerance used above, so rounding in the rectangle cannot
  // blur the outside checks.
  EXPECT_FALSE(rt->Contains(c.expected.max + Vec2(0.01f, 0)));
  EXPECT_FALSE(rt->Contains(c.expected.min - Vec2(0, 0.01f)));
}

// Traced for SquareMatchHeight: the 540 x 960 panel becomes 303.75 x 540 pixels and spans
// 388.125..691.875 x 270..810. Anchor and pivot are both the upper corner, so the 160-unit
// element, 90 pixels wide, ends at 691.875, 810 and starts at 601.875, 720. For StretchedWithInset
// the size delta of -40 is added to the panel's 540 x 960, giving 500 x 920 with 20 pixels free on
// each side.
INSTANTIATE_TEST_SUITE_P(
    Rects, Layout,
    ::testing::Values(
        // Reference screen: the panel spans 270..810 x 480..1440.
        LayoutCase{"CornerPivot", 1080, 1920, 0, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {200, 100}, 1,
                   {{370, 530}, {570, 630}}},
        LayoutCase{"CentredPivotScaledHalf", 1080, 1920, 0, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                   {200, 100}, 0.5f, {{490, 935}, {590, 985}}},
        LayoutCase{"StretchedWithInset", 1080, 1920, 0, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1,
                   {{290, 500}, {790, 1420}}},
        // Half-size screen matched on width: everything halves.
        LayoutCase{"HalfScreen", 540, 960, 0, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {200, 100}, 1,
                   {{185, 265}, {285, 315}}},
        // Square screen matched on height: scale 1080 / 1920 = 0.5625, the
        // panel centred on 540 x 540.
        LayoutCase{"SquareMatchHeight", 1080, 1080, 1, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {160, 160}, 1,
                   {{601.875f, 720}, {691.875f, 810}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- raycasts, groups and buttons ------------------------------------------------

class UiTest : public ::testing::Test {
 protected:
  GameObject* MakeCanvas(const char* name, int sortOrder) {
    GameObject* o = scene.CreateObject(name);
    o->AddComponent<Canvas>()->SetSortOrder(sortOrder);
    o->AddComponent<RectTransform>();
    return o;
  }
  // A 200 x 200 box centred on the screen.
  GameObject* MakeBox(GameObject* parent, const char* name) {
    // Boxes keep the default anchors, so a box nested in another is centred on the same point.
    // Every box therefore covers the centre, and only order and state decide the hits.
    GameObject* o = parent->CreateChild(name);
    o->SetLayer(kUiLayer);
    o->AddComponent<RectTransform>()->SetSizeDelta(Vec2(200, 200));
    o->AddComponent<Image>();
    return o;
  }
  std::vector<GameObject*> HitsAtCentre() {
    std::vector<RaycastResult> hits;
    // The order of the results is kept, because the tests compare it from topmost to bottom.
    engine.Events().RaycastAll(centre, hits);
    std::vector<GameObject*> objs;
    for (const auto& h : hits) objs.push_back(h.gameObject);
    return objs;
  }
  // Down and Up are both fed before any frame runs, so a tap shorter than a frame must still count
  // as a press and a release.
  void Tap(Vec2 at) {
    engine.Touch().Feed(TouchEventKind::Down, at);
    engine.Touch().Feed(TouchEventKind::Up, at);
    engine.Frame(kDt);
    engine.Frame(kDt);
    engine.Frame(kDt);  // the finger is gone before the next touch
  }

  Engine engine;
  // Bound to the engine's scene, so the engine has to be declared, and thus constructed, first.
  Scene& scene = engine.GetScene();
  const Vec2 centre{540, 960};
};

TEST_F(UiTest, TopmostFirstBySortOrderThenLaterInHierarchy) {
  GameObject* high = MakeCanvas("High", 5);
  GameObject* low = MakeCanvas("Low", 0);
  GameObject* lowFirst = MakeBox(low, "LowFirst");
  GameObject* lowSecond = MakeBox(low, "LowSecond");
  GameObject* lowNested = MakeBox(lowFirst, "LowNested");  // after its parent, before LowSecond
  GameObject* highBox = MakeBox(high, "HighBox");
  GameObject* ignored = MakeBox(high, "NotATarget");
  ignored->GetComponent<Image>()->SetRaycastTarget(false);
  // The High canvas was created first, so only its sort order of 5 can put its box on top. Within
  // Low the hierarchy reads LowFirst, LowNested, LowSecond, and the hits come in reverse.
  EXPECT_EQ(HitsAtCentre(), (std::vector<GameObject*>{highBox, lowSecond, lowNested, lowFirst}));

  // Deactivating the canvas object takes out everything below it, while disabling an Image removes
  // just that one graphic.
  high->SetActive(false);
  lowSecond->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(HitsAtCentre(), (std::vector<GameObject*>{lowNested, lowFirst}));

  // A world-space canvas takes no part in this screen raycast, even with active boxes in it.
  low->GetComponent<Canvas>()->SetRenderMode(CanvasRenderMode::WorldSpace);
  EXPECT_TRUE(HitsAtCentre().empty());
}

TEST_F(UiTest, CanvasGroupsFadeDownTheTreeAndGateHitsAndClicks) {
  GameObject* canvas = MakeCanvas("Canvas", 0);
  GameObject* back = MakeBox(canvas, "Back");
  GameObject* popup = MakeBox(canvas, "Popup");
  auto* group = popup->AddComponent<CanvasGroup>();
  GameObject* inner = MakeBox(popup, "Inner");
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  group->SetAlpha(0.5f);
  innerGroup->SetAlpha(0.5f);
  inner->GetComponent<Image>()->SetAlpha(0.8f);
  // The image's own alpha is multiplied by both groups above it: 0.8 * 0.5 * 0.5 = 0.2.
  EXPECT_FLOAT_EQ(inner->GetComponent<Image>()->EffectiveColor().a, 0.2f);

  auto* button = inner->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  Tap(centre);
  EXPECT_EQ(clicks, 1);

  // Not interactable: the popup still catches the touch, the button does not click.
  group->SetInteractable(false);
  EXPECT_EQ(HitsAtCentre().front(), inner);
  Tap(centre);
  EXPECT_EQ(clicks, 1);

  // Not blocking raycasts: touches fall through to what lies behind.
  group->SetInteractable(true);
  group->SetBlocksRaycasts(false);
  EXPECT_EQ(HitsAtCentre(), (std::vector<GameObject*>{back}));
  // Blocking is still switched off on the group, so the hit on the inner box returns only because
  // a disabled group is skipped.
  group->SetEnabled(false);  // a disabled group has no say
  EXPECT_EQ(HitsAtCentre().front(), inner);
}

TEST_F(UiTest, ButtonClicksOnReleaseOverItselfWhileInteractable) {
  GameObject* canvas = MakeCanvas("Canvas", 0);
  GameObject* buttonObj = MakeBox(canvas, "Button");
  auto* button = buttonObj->AddComponent<Button>();
  GameObject* label = MakeBox(buttonObj, "Label");  // a text child above the button image
  label->AddComponent<Text>("<sprite name=\"Money\">10");
  std::vector<std::string> calls;
  button->onClick.AddListener([&] { calls.push_back("a"); });
  button->onClick.AddListener([&] {
    calls.push_back("b");
    button->onClick.RemoveAllListeners();  // unbinding inside a click is safe
  });

  Tap(centre);  // hits the label, which bubbles to the button
  // The list is cleared while the second listener runs, yet both calls are recorded and the count
  // afterwards is zero.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(button->onClick.ListenerCount(), 0u);

  // Both earlier listeners are gone, so from here on only "c" can appear.
  calls.clear();
  button->onClick.AddListener([&] { calls.push_back("c"); });
  // Pressed, dragged off and released elsewhere: no click.
  engine.Touch().Feed(TouchEventKind::Down, centre);
  // The press needs a frame of its own, so that IsPressed can be observed before the finger moves.
  engine.Frame(kDt);
  EXPECT_TRUE(button->IsPressed());
  // The box reaches 100 units to either side of the centre, so 300 is well outside it.
  engine.Touch().Feed(TouchEventKind::Move, centre + Vec2(300, 0));
  engine.Frame(kDt);
  engine.Touch().Feed(TouchEventKind::Up, centre + Vec2(300, 0));
  engine.Frame(kDt);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_TRUE(calls.empty());

  button->SetInteractable(false);
  Tap(centre);
  EXPECT_TRUE(calls.empty());
  // The tap made while disabled must not be remembered: one more tap gives exactly one "c".
  button->SetInteractable(true);
  Tap(centre);
  EXPECT_EQ(calls, (std::vector<std::string>{"c"}));
}

// The image stands alone, without an object or an engine. Values beyond 0..1 are pulled to the
// nearer end: 1.7 reads back as 1 and -0.2 as 0.
TEST(ImageTest, FillAmountIsClamped) {
  Image image("Bar");
  image.SetType(ImageType::Filled);
  image.SetFillAmount(1.7f);
  EXPECT_EQ(image.FillAmount(), 1.0f);
  image.SetFillAmount(-0.2f);
  EXPECT_EQ(image.FillAmount(), 0.0f);
}

}  // namespace
