/*
 * Tests a scene's object lifecycle, hierarchy and transforms by building small trees inside a real
 * engine and stepping it with Frame. Small components append their callbacks to one shared log,
 * and the tests compare that log with an exact expected sequence. Because creation also writes to
 * the log, several tests clear it just before the step they want to check. The later tests turn
 * from lifecycle to the order of the Update and LateUpdate passes, then to cached world
 * transforms.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/engine.h"

using namespace engine;

namespace {

// Shared by the components of all tests here, so entries stay until something clears them.
std::vector<std::string> g_calls;

// Logs each lifecycle callback as its tag plus the callback's name. Update is only counted, so
// running frames does not add entries to the sequences under test.
class Probe : public Component {
 public:
  explicit Probe(std::string tag) : tag_(std::move(tag)) {}
  int updates = 0;

 protected:
  void Awake() override { g_calls.push_back(tag_ + ".Awake"); }
  void OnEnable() override { g_calls.push_back(tag_ + ".OnEnable"); }
  void Start() override { g_calls.push_back(tag_ + ".Start"); }
  void Update() override { ++updates; }
  void OnDisable() override { g_calls.push_back(tag_ + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag_ + ".OnDestroy"); }

 private:
  std::string tag_;
};

// Finds its sibling probe in Awake: proves the whole tree exists by then.
class Finder : public Component {
 public:
  Probe* found = nullptr;

 protected:
  void Awake() override { found = gameObject().GetScene().FindObjectOfType<Probe>(true); }
};

class SceneTest : public ::testing::Test {
 protected:
  // The log is a global that outlives each fixture, so entries from an earlier test would
  // otherwise lead the next one's sequence.
  void SetUp() override { g_calls.clear(); }
  Engine engine;
  // Bound to the engine declared above it. Members initialise in declaration order, so the engine
  // must stay first.
  Scene& scene = engine.GetScene();
};

}  // namespace

TEST_F(SceneTest, InstantiatedTreeWakesWholeThenEnablesThenStartsBeforeFirstUpdate) {
  Template t("Root", [](GameObject& root) {
    root.AddComponent<Probe>("a");
    root.AddComponent<Finder>();
    root.CreateChild("Child")->AddComponent<Probe>("b");
  });
  GameObject* root = scene.Instantiate(t);
  // Both Awakes come before either OnEnable, so a component can rely on its whole tree being awake
  // once it is enabled. No Start appears yet, as no frame has run.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
  EXPECT_NE(root->GetComponent<Finder>()->found, nullptr);
  EXPECT_EQ(root->Name(), "Root");
  g_calls.clear();
  engine.Frame(1.0f / 60);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "b.Start"}));
  // Start and the first Update fall in the same frame, so one frame already counts one update.
  EXPECT_EQ(root->GetComponent<Probe>()->updates, 1);
}

TEST_F(SceneTest, CopiedTemplatesBuildAlikeAndAnEmptyOneBuildsABareObject) {
  Template copy;
  {
    Template original("Root", [](GameObject& root) { root.CreateChild("Child")->AddComponent<Probe>("c"); });
    copy = original;  // the farms' templates are copied into the game's resources
  }
  // The original went out of scope with its block, so the copy has to carry the build function by
  // itself.
  GameObject* built = scene.Instantiate(copy);
  ASSERT_NE(built->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));

  const Template empty;
  // An empty template tests false, yet instantiating it is allowed and gives an object without
  // components.
  EXPECT_FALSE(empty);
  GameObject* bare = scene.Instantiate(empty);
  EXPECT_TRUE(bare->Components().empty());
  // The empty build closed like any other: the next tree still wakes at once.
  g_calls.clear();
  scene.Instantiate(copy);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(SceneTest, InactiveObjectsNeitherStartNorUpdateAndLookupsCanIncludeThem) {
  GameObject* root = scene.CreateObject("Root");
  GameObject* child = root->CreateChild("Child");
  child->SetActive(false);
  Probe* p = child->AddComponent<Probe>("c");
  engine.Frame(0.1f);
  EXPECT_EQ(p->updates, 0);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Probe>(true), p);
  child->SetActive(true);
  engine.Frame(0.1f);
  EXPECT_EQ(p->updates, 1);
  // The log is not cleared within this test, so the list spans creation and both frames, with each
  // callback appearing once.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start"}));
}

TEST_F(SceneTest, LookupsFollowHierarchyOrderDepthFirst) {
  GameObject* root = scene.CreateObject("Root");
  GameObject* a = root->CreateChild("A");
  Probe* a1 = a->CreateChild("A1")->AddComponent<Probe>("a1");
  Probe* b = root->CreateChild("B")->AddComponent<Probe>("b");
  // Added after A1's probe and B's, yet expected first below: position in the tree decides, not
  // creation order.
  Probe* a0 = a->AddComponent<Probe>("a0");
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(true), (std::vector<Probe*>{a0, a1, b}));
  // A1 was never switched off itself, but its inactive parent A excludes it along with a0.
  EXPECT_EQ(root->GetComponentsInChildren<Probe>(false), (std::vector<Probe*>{b}));
  EXPECT_EQ(scene.Find("Root/A/A1"), &a1->gameObject());
}

TEST_F(SceneTest, DestroyIsDeferredAndTearsDownChildrenFirst) {
  GameObject* root = scene.CreateObject("Root");
  root->AddComponent<Probe>("parent");
  root->CreateChild("Child")->AddComponent<Probe>("child");
  g_calls.clear();
  scene.Destroy(root);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(scene.Roots().size(), 1u);
  engine.Frame(0.1f);
  // Destroy came before the first frame, so both Starts were still pending and run here. The
  // teardown then finishes the child completely before the parent's OnDisable.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"parent.Start", "child.Start", "child.OnDisable", "child.OnDestroy",
                                               "parent.OnDisable", "parent.OnDestroy"}))
      << "objects marked for destruction still run the rest of their frame";
  EXPECT_TRUE(scene.Roots().empty());
}

TEST_F(SceneTest, ReparentingKeepsWorldPoseOrLocalPose) {
  GameObject* a = scene.CreateObject("A");
  a->transform().SetPosition({10, 0, 0});
  a->transform().SetLocalScale({2, 2, 2});
  GameObject* b = scene.CreateObject("B");
  b->transform().SetPosition({11, 1, 0});
  b->transform().SetParent(&a->transform(), true);
  EXPECT_NEAR(b->transform().Position().x, 11.0f, 1e-5);
  // World x is kept at 11, so under a parent at 10 with scale 2 the local x becomes (11 - 10) / 2
  // = 0.5.
  EXPECT_NEAR(b->transform().LocalPosition().x, 0.5f, 1e-5);
  GameObject* c = scene.CreateObject("C");
  c->transform().SetLocalPosition({1, 0, 0});
  c->transform().SetParent(&a->transform(), false);
  // Here the local x of 1 is kept instead, so the world x becomes 10 + 2 * 1 = 12.
  EXPECT_NEAR(c->transform().Position().x, 12.0f, 1e-5);
  EXPECT_EQ(a->transform().ChildCount(), 2u);
  EXPECT_EQ(scene.Roots().size(), 1u);
}

TEST_F(SceneTest, EulerAnglesRoundTrip) {
  const Vec3 angles(10, 35, -20);
  const Vec3 back = QuatToEuler(EulerToQuat(angles));
  EXPECT_NEAR(back.x, 10, 1e-3);
  EXPECT_NEAR(back.y, 35, 1e-3);
  // Angles come back as non-negative degrees: -20 returns as 360 - 20 = 340.
  EXPECT_NEAR(back.z, 340, 1e-3);
}

namespace {

// Logs its Update and LateUpdate; an optional action runs inside Update.
class Ticker : public Component {
 public:
  explicit Ticker(std::string tag) : tag_(std::move(tag)) {}
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    g_calls.push_back(tag_);
    if (onUpdate) onUpdate();
  }
  // The trailing quote mark tells a LateUpdate entry from an Update entry with the same tag.
  void LateUpdate() override { g_calls.push_back(tag_ + "'"); }

 private:
  std::string tag_;
};

// Overrides neither: the frame never calls it after it starts.
class Quiet : public Component {};

}  // namespace

TEST_F(SceneTest, UpdatesFollowTheTreeDepthFirstWhateverTheOrderOfCreation) {
  GameObject* a = scene.CreateObject("A");
  GameObject* b = scene.CreateObject("B");
  b->AddComponent<Ticker>("b");
  GameObject* a2 = a->CreateChild("A2");  // created after B, before it in the tree
  a2->AddComponent<Ticker>("a2");
  a->AddComponent<Ticker>("a");  // an object's components come before its children's
  a->AddComponent<Quiet>();
  GameObject* x = scene.CreateObject("X");
  x->AddComponent<Ticker>("x");
  GameObject* c = scene.CreateObject("C");
  auto* late = c->AddComponent<Ticker>("c");
  c->SetActive(false);
  engine.Frame(0.1f);
  // The whole Update pass finishes before the first LateUpdate, and both passes use the same tree
  // order.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "a2", "b", "x", "a'", "a2'", "b'", "x'"}));

  // Moved under A: after A's first child from now on. C, switched on during
  // the pass, waits for its Start in the next frame.
  x->transform().SetParent(&a->transform());
  a->GetComponent<Ticker>()->onUpdate = [c] { c->SetActive(true); };
  g_calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "a2", "x", "b", "a'", "a2'", "x'", "b'"}));
  g_calls.clear();
  engine.Frame(0.1f);
  // C takes its place as a root after B, behind everything under A.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "a2", "x", "b", "c", "a'", "a2'", "x'", "b'", "c'"}));

  // Switched off and on again within the pass, before its turn: it still runs.
  a->GetComponent<Ticker>()->onUpdate = [late] {
    late->SetEnabled(false);
    late->SetEnabled(true);
  };
  g_calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "a2", "x", "b", "c", "a'", "a2'", "x'", "b'", "c'"}));
}

TEST_F(SceneTest, ComponentsThatStopTickingSkipFramesAndResumeInTheirPlace) {
  auto* p = scene.CreateObject("P")->AddComponent<Ticker>("p");
  auto* q = scene.CreateObject("Q")->AddComponent<Ticker>("q");
  auto* r = scene.CreateObject("R")->AddComponent<Ticker>("r");
  engine.Frame(0.1f);
  q->SetTicking(false);
  g_calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p", "r", "p'", "r'"}));

  // Woken by one ahead of it: it runs in this very pass, as if it had never stopped.
  p->onUpdate = [q] { q->SetTicking(true); };
  g_calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p", "q", "r", "p'", "q'", "r'"}));

  // Woken by one behind it: its turn has passed; it runs from the next frame.
  p->onUpdate = nullptr;
  // The action on p is removed first, since it would wake q ahead of its turn again.
  q->SetTicking(false);
  r->onUpdate = [q] { q->SetTicking(true); };
  g_calls.clear();
  engine.Frame(0.1f);
  // Only q's Update was missed. LateUpdate is a separate, later pass, so q still gets its place
  // there in the same frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p", "r", "p'", "q'", "r'"}));
  r->onUpdate = nullptr;
  g_calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p", "q", "r", "p'", "q'", "r'"}));

  // A component destroyed meanwhile leaves the lists for good.
  scene.Destroy(&q->gameObject());
  // Destruction is deferred, so this frame completes it, and the log is cleared before the frame
  // that is checked.
  engine.Frame(0.1f);
  g_calls.clear();
  engine.Frame(0.1f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p", "r", "p'", "r'"}));
}


TEST_F(SceneTest, CachedWorldValuesFollowEveryChangeAboveThem) {
  GameObject* a = scene.CreateObject("A");
  GameObject* b = a->CreateChild("B");
  GameObject* c = b->CreateChild("C");
  c->transform().SetLocalPosition({1, 0, 0});
  EXPECT_NEAR(c->transform().Position().x, 1.0f, 1e-6);  // read once: cached now
  a->transform().SetLocalPosition({10, 0, 0});
  EXPECT_NEAR(c->transform().Position().x, 11.0f, 1e-5);
  b->transform().SetLocalEulerAngles({0, 90, 0});
  // A turn of 90 degrees about y takes B's local x axis to world -z, so C's offset of 1 along x
  // lands at z = -1.
  EXPECT_NEAR(c->transform().Position().z, -1.0f, 1e-5);
  EXPECT_NEAR(c->transform().Forward().x, 1.0f, 1e-5);
  a->transform().SetLocalScale({2, 2, 2});
  EXPECT_NEAR(c->transform().Position().z, -2.0f, 1e-5);
  EXPECT_NEAR(c->transform().LossyScale().y, 2.0f, 1e-6);
  c->transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(glm::length(c->transform().Position()), 0.0f, 1e-5);
  // A lies 10 along world x from C, which C's inherited turn maps onto its local z axis, leaving
  // local x at 0.
  EXPECT_NEAR(c->transform().InverseTransformPoint(a->transform().Position()).x, 0.0f, 1e-5);

  // A new parent moves the cached world values with it.
  GameObject* d = scene.CreateObject("D");
  d->transform().SetPosition({0, 5, 0});
  c->transform().SetParent(&d->transform(), false);
  EXPECT_NEAR(c->transform().Position().y, 5.0f, 1e-5);
  d->transform().SetPosition({0, 7, 0});
  // C keeps its local y of 0 under D, so the point one unit above it is at 7 + 1 = 8.
  EXPECT_NEAR(c->transform().TransformPoint({0, 1, 0}).y, 8.0f, 1e-5);
}
