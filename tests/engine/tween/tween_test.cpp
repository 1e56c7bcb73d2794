// Sections:
//   fixture
//   eases and curves
//   tweens and their loops
//   sequences
//   jumps, punches and shakes
//   value tweens and time scale
//   kills, destroyed and inactive objects
//   callbacks in the middle of an update

#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/app/engine.h"

using namespace engine;

namespace {

// --- fixture -------------------------------------------------------------------------------------

// Frame steps of an exact binary fraction keep tween times exact.
constexpr float kDt = 0.125f;

// Owns an engine with one object to tween and a list for callback names. With the default step, 8
// frames are exactly one second, and the expected values below count on that.
class TweenTest : public ::testing::Test {
 protected:
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) engine.Frame(dt);
  }
  // Appends `what` to the log when called.
  std::function<void()> Note(std::string what) {
    // Copies the text but keeps a pointer to the fixture, so the callback can be stored in a tween
    // and run in any later frame of the test.
    return [this, what] { log.push_back(what); };
  }
  Engine engine;
  // Needs engine to be built first, and t in turn needs obj, so the three have to keep this order.
  GameObject* obj = engine.GetScene().CreateObject("Obj");
  Transform& t = obj->transform();
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

void ExpectVec(const Vec3& actual, const Vec3& expected, float tol = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

}  // namespace

// --- eases and curves ----------------------------------------------------------------------------

TEST(EaseTest, KeyPointsOfEveryEase) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Halfway values follow from the formulas: 0.5 squared is 0.25 for InQuad, and 1 - 0.25 = 0.75
  // for OutQuad. InOutSine at 0.25 is (1 - cos 45°) / 2 = 0.1464466. The Back pair leaves the 0 to
  // 1 range by the same 0.0876975, at opposite ends. Curve with no curve given behaves as linear.
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},        {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},  {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},   {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f}, {Ease::Curve, 0.3f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    // The ends are compared exactly, unlike the middle, because tweens rely on them to land on
    // their target without rounding error.
    EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f);
    EXPECT_EQ(EaseValue(c.ease, 2.0f), 1.0f);  // clamped: no runaway past the end
  }
}

TEST(AnimationCurveTest, HermiteSegmentsClampedOutsideAndSteps) {
  EXPECT_NEAR(AnimationCurve::Linear01().Evaluate(0.3f), 0.3f, 1e-6f);
  const AnimationCurve s = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 4.0f);
  // Time 0.5 of 2 is a quarter, where 3 * 0.0625 - 2 * 0.015625 = 0.15625. Scaled by the height 4,
  // this gives 0.625.
  EXPECT_NEAR(s.Evaluate(0.5f), 4.0f * 0.15625f, 1e-5f);  // smoothstep at a quarter
  EXPECT_EQ(s.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(s.Evaluate(3.0f), 4.0f);
  // The argument is a share of the key range, not a time: 0.5 means time 1 of 2, the middle of the
  // rise from 0 to 4.
  EXPECT_NEAR(s.EvaluateNormalized(0.5f), 2.0f, 1e-5f);
  AnimationCurve keys;  // added out of order
  // The later key goes in first, so Evaluate gives the right answer only if keys are kept sorted
  // by time.
  keys.AddKey({1.0f, 1.0f});
  keys.AddKey({0.0f, 0.0f, 0.0f, std::numeric_limits<float>::infinity()});
  EXPECT_EQ(keys.Evaluate(0.9f), 0.0f);  // an infinite tangent holds the left value
  // A curve with no keys answers 0 rather than reading a missing key.
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
}

// --- tweens and their loops ----------------------------------------------------------------------

TEST_F(TweenTest, CurveEaseShapesTheTweenAndMayOvershoot) {
  const AnimationCurve bounce({{0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 1.2f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
  tween::Scale(t, 2.0f, 1.0f).SetEase(bounce);
  Step(4);
  // After 0.5 s the curve stands at its 1.2 peak, and the value is not clamped: 1 + (2 - 1) * 1.2
  // = 2.2, beyond the target 2.
  EXPECT_NEAR(t.LocalScale().x, 1.0f + 1.2f, 1e-5f);
  Step(4);
  EXPECT_EQ(t.LocalScale(), Vec3(2.0f));
}

TEST_F(TweenTest, StartValueIsReadAfterTheDelayNotAtCreation) {
  t.SetLocalScale(Vec3(2.0f));
  auto h = tween::Scale(t, 4.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(Note("start"));
  // Changed while the tween waits, to tell the two possible start values apart.
  t.SetLocalScale(Vec3(3.0f));
  Step(3);
  EXPECT_TRUE(h.IsActive());
  // During the delay a tween is active, meaning it still exists, but not yet playing.
  EXPECT_FALSE(h.IsPlaying());
  EXPECT_TRUE(log.empty());
  Step(1);  // the delay is over: starts from what the scale is now
  EXPECT_EQ(log, Log{"start"});
  EXPECT_EQ(t.LocalScale(), Vec3(3.0f));
  Step(4);
  // Halfway from 3 to 4 is 3.5. Had the value 2 been captured at creation, this would read 3.
  EXPECT_EQ(t.LocalScale(), Vec3(3.5f));
  Step(4);
  EXPECT_EQ(t.LocalScale(), Vec3(4.0f));
  EXPECT_EQ(log, Log{"start"});
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  tween::LocalMoveX(t, 1.0f, 1.0f);
  Step(4);
  // Halfway through, OutQuad gives 1 - 0.5 * 0.5 = 0.75, where linear would give 0.5.
  EXPECT_FLOAT_EQ(t.LocalPosition().x, 0.75f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndForever) {
  struct Case {
    int loops;
    LoopType type;
    float at;  // seconds played
    float x;
    bool active;
    int steps;
  };
  // At 1.25 s the second play is a quarter done: Restart stands at 0.25, while Yoyo runs back from
  // 1 and stands at 0.75. Two Yoyo plays end where they began, at 0. Endless loops report finished
  // plays, 3 after 3.25 s, but never complete.
  const Case cases[] = {
      {2, LoopType::Restart, 1.25f, 0.25f, true, 1}, {2, LoopType::Restart, 2.0f, 1.0f, false, 2},
      {2, LoopType::Yoyo, 1.25f, 0.75f, true, 1},    {2, LoopType::Yoyo, 2.0f, 0.0f, false, 2},
      {-1, LoopType::Yoyo, 3.25f, 0.75f, true, 3},   {-1, LoopType::Restart, 5.5f, 0.5f, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    t.SetLocalPosition(Vec3(0.0f));
    int steps = 0, completes = 0;
    auto h = tween::LocalMoveX(t, 1.0f, 1.0f)
                 .SetEase(Ease::Linear)
                 .SetLoops(c.loops, c.type)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { ++completes; });
    Step(static_cast<int>(c.at / kDt));
    EXPECT_FLOAT_EQ(t.LocalPosition().x, c.x);
    EXPECT_EQ(h.IsActive(), c.active);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(completes, c.active ? 0 : 1);
    // Endless cases are still running here and would go on moving the same x during the next case.
    h.Kill();
  }
}

TEST_F(TweenTest, CompletingAnEndlessTweenEndsItsCurrentPlay) {
  auto h =
      tween::LocalMoveX(t, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete(Note("complete")).OnKill(Note("kill"));
  // 1.25 s is a quarter into the second play, which runs from 1 back to 0.
  Step(10);  // in the backward play
  h.Kill(true);
  // An endless tween has no last loop to jump to, so completing it goes to the end of the play in
  // progress. For a backward play that is the start value.
  EXPECT_EQ(t.LocalPosition().x, 0.0f);
  EXPECT_EQ(log, (Log{"complete", "kill"}));
}

TEST_F(TweenTest, OneHugeStepLandsExactlyOnTheEndAndCountsEveryLoop) {
  int steps = 0;
  tween::Scale(t, Vec3(2, 3, 4), 0.3f)
      .SetEase(Ease::OutBack)
      .SetLoops(3)
      .OnStepComplete([&] { ++steps; })
      .OnUpdate(Note("update"))
      .OnComplete(Note("complete"))
      .OnKill(Note("kill"));
  // The three plays last 0.9 s together, so a single frame covers all of them. OnStepComplete
  // fires for each loop passed, but OnUpdate fires once per frame.
  Step(1, 100.0f);
  EXPECT_EQ(t.LocalScale(), Vec3(2, 3, 4));
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(log, (Log{"update", "complete", "kill"}));
}

// --- sequences -----------------------------------------------------------------------------------

TEST_F(TweenTest, SequencePlaysNestedTweensOnceAndFiresItsCallbacksAndCompletion) {
  t.SetLocalScale(Vec3(0.0f));
  t.SetLocalPosition(Vec3(0, 2, 0));
  auto scale = tween::Scale(t, 1.0f, 0.5f).SetEase(Ease::Linear);
  auto drop = tween::LocalMoveY(t, 0.0f, 1.0f).SetEase(Ease::Linear);
  Sequence seq = tween::NewSequence();
  // Append places the scale at 0 to 0.5 s and Insert puts the drop beside it at 0 to 1 s. The
  // callback at 1.5 s lies past both and stretches the sequence to 1.5.
  seq.Append(scale).Insert(0.0f, drop).InsertCallback(1.5f, Note("spawn")).OnComplete(Note("done"));
  EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);
  // After 0.25 s the scale is at 0.5 and y at 2 - 2 * 0.25 = 1.5. Were the nested tweens also
  // stepped on their own, they would be twice as far.
  Step(2);  // 0.25 s: advanced once per frame, by the sequence only
  EXPECT_FLOAT_EQ(t.LocalScale().x, 0.5f);
  EXPECT_FLOAT_EQ(t.LocalPosition().y, 1.5f);
  scale.Kill(true);  // nested: the sequence drives it
  EXPECT_TRUE(scale.IsActive());
  // Eleven frames make 1.375 s, just short of the callback. The next three go past 1.5 s and fire
  // both it and the completion.
  Step(9);
  EXPECT_TRUE(log.empty());
  Step(3);
  EXPECT_EQ(log, (Log{"spawn", "done"}));
  EXPECT_EQ(t.LocalScale(), Vec3(1.0f));
  EXPECT_EQ(t.LocalPosition().y, 0.0f);
  // A nested tween ends with its sequence, so the handle goes dead without a kill of its own.
  EXPECT_FALSE(scale.IsActive());
}

TEST_F(TweenTest, SequenceEventsComeInTimeOrderWhateverTheStep) {
  // One step of 100 s passes every event in a single frame, while the small step meets them one by
  // one. The order must be the same.
  for (float dt : {100.0f, kDt}) {
    SCOPED_TRACE(dt);
    log.clear();
    t.SetLocalPosition(Vec3(0.0f));
    auto x = tween::LocalMoveX(t, 1.0f, 1.0f).OnStart(Note("x-start")).OnComplete(Note("x-done"));
    Sequence seq = tween::NewSequence();
    // Times before the prepend are "a" at 0, x from 0 to 1, "mid" at 0.5, "b" at 1 and "c" at 2.
    // PrependInterval moves all of it by 0.5, callbacks included, for a length of 2.5. The delay
    // is not part of Duration.
    seq.AppendCallback(Note("a"))
        .Append(x)
        .AppendCallback(Note("b"))
        .AppendInterval(1.0f)
        .AppendCallback(Note("c"))
        .InsertCallback(0.5f, Note("mid"))
        .PrependInterval(0.5f)
        .SetDelay(0.25f)
        .OnComplete(Note("done"));
    EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
    // 0.25 s goes to the delay and 0.25 s to the pause of 0.5, so even "a" is not due yet.
    Step(1, 0.5f);  // the delay and part of the leading pause
    EXPECT_TRUE(log.empty());
    // Gives 25 frames of 0.125 s, or a single frame for the huge step, since 3 / 100 truncates to
    // 0.
    Step(static_cast<int>(3.0f / dt) + 1, dt);
    // A callback placed where a tween begins fires first; one placed where a
    // tween ends fires after it.
    EXPECT_EQ(log, (Log{"a", "x-start", "mid", "x-done", "b", "c", "done"}));
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
  }
}

TEST_F(TweenTest, TweenBeginningAtACallbackCapturesWhatTheCallbackSet) {
  t.SetLocalScale(Vec3(1.0f));
  Sequence seq = tween::NewSequence();
  seq.Append(tween::Scale(t, 0.0f, 0.5f))
      .AppendCallback([this] { t.SetLocalScale(Vec3(0.5f)); })
      .Append(tween::Scale(t, 1.0f, 0.5f).SetEase(Ease::Linear));
  Step(6);
  // At 0.75 s the second tween is halfway from 0.5 to 1, giving 0.75. If it had started from the 0
  // the first one left, it would be at 0.5.
  EXPECT_FLOAT_EQ(t.LocalScale().x, 0.75f);
}

TEST_F(TweenTest, SequenceLoopsRestartYoyoAndForever) {
  struct Case {
    int loops;
    LoopType type;
    int frames;
    float x;
    int calls;
    bool active;
  };
  // One play takes 1 s with the callback at 0.75. Twenty frames are 2.5 s, which pass it at 0.75
  // and 1.75. With Yoyo, 12 frames pass it at 0.75 going out and at 1.25 coming back, so both
  // directions count.
  const Case cases[] = {
      {-1, LoopType::Restart, 20, 0.5f, 2, true},  // 2.5 s into an endless replay
      {2, LoopType::Yoyo, 12, 0.5f, 2, true},      // halfway back: the callback was passed again
      {2, LoopType::Yoyo, 16, 0.0f, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    t.SetLocalPosition(Vec3(0.0f));
    int calls = 0;
    Sequence seq = tween::NewSequence();
    seq.Append(tween::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear))
        .InsertCallback(0.75f, [&] { ++calls; })
        .SetLoops(c.loops, c.type);
    Step(c.frames);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, c.x);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(seq.IsActive(), c.active);
    seq.Kill();
  }
}

TEST_F(TweenTest, EndlessSequenceWithLeadingPauseShakesAndRestsEachLoop) {
  const Quat rest = t.LocalRotation();
  int kills = 0;
  Sequence seq = tween::NewSequence();
  // Each loop is 0.5 s of pause and 0.5 s of shake, so rest is expected at 0.5 s and again at 1 s,
  // with movement in the three frames between.
  seq.AppendInterval(0.5f).Append(tween::ShakeRotation(t, 0.5f, 20.0f)).SetLoops(-1).OnKill([&] { ++kills; });
  Step(4);
  EXPECT_EQ(t.LocalRotation(), rest);
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    Step();
    moved = moved || t.LocalRotation() != rest;
  }
  EXPECT_TRUE(moved);
  Step(1);
  EXPECT_EQ(t.LocalRotation(), rest);
  Step(20);
  EXPECT_TRUE(seq.IsActive());
  seq.Kill();
  // A second kill on the dead handle must not fire OnKill again, hence the count of 1.
  seq.Kill();
  EXPECT_EQ(kills, 1);
}

// A sequence in a pause only moves its time; a nested tween whose delay is
// changed meanwhile still begins when the changed delay says.
TEST_F(TweenTest, ANestedDelayChangedDuringAPauseStillMovesItsStart) {
  // Lies outside the 0 to 1 range of the tween, so a setter that was never called would be
  // visible.
  float value = -1.0f;
  TweenHandle inner = tween::Float(0.0f, 1.0f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear);
  inner.SetDelay(0.5f);
  Sequence seq = tween::NewSequence();
  seq.AppendInterval(1.0f).Append(inner);
  Step(2);  // 0.25 s into the pause
  inner.SetDelay(0.0f);
  // The pause ends at 1 s and nine frames make 1.125 s, so the tween is 0.125 of 0.5 s in, at
  // 0.25. With the old delay it would not have begun.
  Step(7);  // 1.125 s: begins at 1.0 now, not 1.5
  EXPECT_TRUE(inner.IsPlaying());
  EXPECT_FLOAT_EQ(value, 0.25f);
}

// --- jumps, punches and shakes -------------------------------------------------------------------

TEST_F(TweenTest, JumpPeaksAboveThePathAndLandsOnTheEnd) {
  struct Case {
    int jumps;
    int frames;
    Vec3 expected;
  };
  // The height 2 is added on top of the straight path: after 0.5 s the single hop is at x 2, z 1
  // and y 0 + 2. With two hops the same moment is a landing, and the top of the first comes at
  // 0.25 s.
  const Case cases[] = {
      {1, 4, Vec3(2, 2, 1)},     // half way: the top of the single hop
      {2, 2, Vec3(1, 2, 0.5f)},  // top of the first of two hops
      {2, 4, Vec3(2, 0, 1)},     // touching down between them
      {1, 8, Vec3(4, 0, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    t.SetPosition(Vec3(0.0f));
    auto h = tween::Jump(t, Vec3(4, 0, 2), 2.0f, c.jumps, 1.0f).SetEase(Ease::Linear);
    Step(c.frames);
    ExpectVec(t.Position(), c.expected);
    h.Kill();
  }
  t.SetPosition(Vec3(1, 3, 0));
  // A duration that is not a whole number of frames: 31 frames of 1/60 s overrun the 0.35 s, and
  // the end must still be hit exactly.
  tween::Jump(t, Vec3(-2, 0.5f, 7), 2.0f, 1, 0.35f);
  Step(1, 1.0f / 60);
  Step(30, 1.0f / 60);
  EXPECT_EQ(t.Position(), Vec3(-2, 0.5f, 7));
}

TEST_F(TweenTest, PunchAndShakeSwingAwayAndEndExactlyOnTheStart) {
  t.SetLocalEulerAngles(Vec3(0, 30, 0));
  t.SetLocalPosition(Vec3(1, 2, 3));
  const Quat rot = t.LocalRotation();
  const Vec3 pos = t.LocalPosition();
  // The three effects change scale, rotation and position separately, so they can run together
  // without disturbing one another.
  tween::PunchScale(t, Vec3(0.5f), 0.2f, 10, 1.0f);
  tween::ShakeRotation(t, 0.5f, Vec3(0, 0, 15));
  tween::ShakePosition(t, 0.5f, 1.0f, 10, 90.0f, false);
  float maxScale = 1.0f, minScale = 1.0f;
  bool turned = false, moved = false;
  // 29 frames are about 0.483 s, so the 0.2 s punch has finished by then while both 0.5 s shakes
  // are still running.
  for (int i = 0; i < 29; ++i) {
    Step(1, 1.0f / 60);
    maxScale = std::max(maxScale, t.LocalScale().x);
    minScale = std::min(minScale, t.LocalScale().x);
    turned = turned || t.LocalRotation() != rot;
    moved = moved || t.LocalPosition() != pos;
  }
  EXPECT_GT(maxScale, 1.2f);
  EXPECT_LT(minScale, 1.0f);  // elasticity 1 swings back past the start
  EXPECT_TRUE(turned);
  EXPECT_TRUE(moved);
  Step(2, 1.0f / 60);
  // Compared exactly: the effects have to put back the stored start value, since summed offsets
  // would leave a rounding error.
  EXPECT_EQ(t.LocalScale(), Vec3(1.0f));
  EXPECT_EQ(t.LocalRotation(), rot);
  EXPECT_EQ(t.LocalPosition(), pos);
}

TEST_F(TweenTest, PunchWithoutElasticityNeverSwingsPastTheStart) {
  // The last argument is the elasticity. At 0 the scale may swing between the start and the punch
  // but not below 1, where the test above uses 1 and expects it to.
  tween::PunchScale(t, Vec3(0.5f), 0.4f, 10, 0.0f);
  for (int i = 0; i < 30; ++i) {
    Step(1, 1.0f / 60);
    EXPECT_GE(t.LocalScale().x, 1.0f);
  }
  EXPECT_EQ(t.LocalScale(), Vec3(1.0f));
}

TEST(TweenSeedTest, ShakesRepeatForTheSameSeed) {
  // Builds a new engine for each run, so the random sequence starts from the seed and not from
  // where an earlier run left it. Ten frames stay well inside the 0.5 s shake.
  auto run = [](std::uint64_t seed) {
    EngineOptions options;
    options.seed = seed;
    Engine engine(std::move(options));
    Transform& t = engine.GetScene().CreateObject("Tree")->transform();
    tween::ShakeRotation(t, 0.5f, 15.0f);
    std::vector<float> samples;
    for (int i = 0; i < 10; ++i) {
      engine.Frame(1.0f / 60);
      samples.push_back(t.LocalRotation().z);
    }
    return samples;
  };
  // Samples are compared bit for bit, so the shake may draw on nothing but the seed and the frame
  // steps.
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

// --- value tweens and time scale -----------------------------------------------------------------

TEST_F(TweenTest, ValueTweensReportEveryStepAndEndOnTheTarget) {
  std::vector<float> values;
  tween::Float(0.0f, 10.0f, 0.5f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear).OnComplete(Note("f"));
  double big = 0.0;
  // 0.3 s ends in the middle of the third frame, and the value must still be exactly 1e12.
  tween::Double(0.0, 1e12, 0.3f, [&](double v) { big = v; });
  float prop = 1.0f;
  tween::To([&] { return prop; }, [&](float v) { prop = v; }, 3.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
  prop = 2.0f;  // read when the tween starts
  Step(4);
  // Four frames give four calls, so the setter is not called at creation, and the last call
  // carries the target itself.
  EXPECT_EQ(values, (std::vector<float>{2.5f, 5.0f, 7.5f, 10.0f}));
  EXPECT_EQ(log, Log{"f"});
  EXPECT_EQ(big, 1e12);
  // The tween waited 0.25 s and then played half of its 0.5 s: from 2 towards 3 that is 2.5.
  // Starting from the 1 at creation would give 2.
  EXPECT_FLOAT_EQ(prop, 2.5f);
  Step(2);
  EXPECT_EQ(prop, 3.0f);
}

TEST_F(TweenTest, RealTimeTweensAndDelayedCallsIgnoreTimeScale) {
  Time::SetTimeScale(0.0f);
  // Runs on real time by default, while the false passed on the next call ties that one to game
  // time, which stands still here.
  tween::DelayedCall(0.5f, Note("real"));
  tween::DelayedCall(0.5f, Note("game"), false);
  tween::LocalMoveX(t, 1.0f, 0.5f).SetUpdate(true);
  auto frozen = tween::Scale(t, 2.0f, 0.5f);
  Step(3);
  EXPECT_TRUE(log.empty());
  Step(1);
  EXPECT_EQ(log, Log{"real"});
  EXPECT_EQ(t.LocalPosition().x, 1.0f);
  EXPECT_EQ(t.LocalScale(), Vec3(1.0f));
  Step(10);
  EXPECT_EQ(log, Log{"real"});
  // Time scale 0 stops a tween from advancing but does not change its state: it still counts as
  // playing after 14 frames.
  EXPECT_TRUE(frozen.IsPlaying());
}

// --- kills, destroyed and inactive objects -------------------------------------------------------

TEST_F(TweenTest, KillWithAndWithoutCompleteAndDeadHandlesAreHarmless) {
  struct Case {
    bool complete;
    Log expected;
    float x;
  };
  // After two frames x is 0.25. A plain kill leaves it there and reports only "kill". With
  // completion, x jumps to 1 and the update, the finished step and the completion are reported
  // first, with "kill" last.
  const Case cases[] = {
      {false, {"kill"}, 0.25f},
      {true, {"update", "step", "complete", "kill"}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complete);
    log.clear();
    t.SetLocalPosition(Vec3(0.0f));
    auto h = tween::LocalMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    Step(2);
    // Attached after the two frames have run, so the log holds only what Kill itself causes.
    h.OnUpdate(Note("update")).OnStepComplete(Note("step")).OnComplete(Note("complete")).OnKill(Note("kill"));
    h.Kill(c.complete);
    h.Kill(true);
    Step(4);
    EXPECT_EQ(log, c.expected);
    EXPECT_FLOAT_EQ(t.LocalPosition().x, c.x);
    EXPECT_FALSE(h.IsActive());
    // Every call in the chain has to accept a dead handle, and Complete must not fire the callback
    // added here.
    h.SetEase(Ease::InBack).SetLoops(3).OnComplete(Note("late")).Complete();
    EXPECT_EQ(log, c.expected);
  }
  // Completing a tween still in its delay starts it, then ends it.
  log.clear();
  tween::Scale(t, 3.0f, 1.0f).SetDelay(5.0f).OnStart(Note("start")).OnComplete(Note("complete")).Complete();
  EXPECT_EQ(log, (Log{"start", "complete"}));
  EXPECT_EQ(t.LocalScale(), Vec3(3.0f));
}

TEST_F(TweenTest, HandleOutlivingItsEngineIsInert) {
  TweenHandle h;
  {
    Engine inner;
    Transform& other = inner.GetScene().CreateObject("Other")->transform();
    // Assigned to a handle declared outside the block, so it remains after the engine that owns
    // the tween is gone. Later calls must notice this and not reach into the destroyed engine.
    h = tween::Scale(other, 2.0f, 1.0f);
    inner.Frame(kDt);
    EXPECT_TRUE(h.IsActive());
  }
  EXPECT_FALSE(h.IsActive());
  h.Kill(true);
  EXPECT_EQ(h.Duration(), 0.0f);
}

TEST_F(TweenTest, KillByTargetTakesTransformTweensLinksAndSequencesHoldingThem) {
  GameObject* other = engine.GetScene().CreateObject("Other");
  tween::Scale(t, 2.0f, 1.0f);
  tween::LocalMoveX(t, 2.0f, 1.0f).SetDelay(1.0f);
  tween::Float(0.0f, 1.0f, 1.0f, [](float) {}).SetLink(obj);
  Sequence seq = tween::NewSequence();
  seq.Append(tween::LocalMoveY(t, 1.0f, 1.0f));
  auto keep = tween::Scale(other->transform(), 2.0f, 1.0f);
  // Serves only as an identity: its address marks the tween, and the value is not used.
  int key = 0;
  auto keyed = tween::Float(0.0f, 1.0f, 1.0f, [](float) {}).SetTarget(&key);
  Step();
  // Counts the scale, the delayed move, the linked float and the sequence. The move nested in the
  // sequence goes with it and is not counted apart. Completing also finishes the tween still in
  // its delay, so x is 2.
  EXPECT_EQ(tween::Kill(*obj, true), 4);
  EXPECT_EQ(t.LocalScale(), Vec3(2.0f));
  EXPECT_EQ(t.LocalPosition(), Vec3(2, 1, 0));
  EXPECT_EQ(tween::Kill(*obj), 0);
  EXPECT_EQ(tween::KillTarget(&key), 1);
  EXPECT_FALSE(keyed.IsActive());
  EXPECT_TRUE(keep.IsActive());
  // Only the tween on the other object is left, so killing by object or by key reached nothing
  // else.
  EXPECT_EQ(engine.Tweens().ActiveCount(), 1);
}

namespace {
// Starts a tween on its own object while that object is being destroyed.
struct LateTweener : Component {
  TweenHandle* out = nullptr;
  void OnDestroy() override { *out = tween::Scale(transform(), 2.0f, 1.0f); }
};
}  // namespace

TEST_F(TweenTest, DestroyedTargetsKillTheirTweensSilently) {
  GameObject* child = obj->CreateChild("Child");
  auto onChild = tween::Scale(child->transform(), 2.0f, 1.0f).OnComplete(Note("complete")).OnKill(Note("kill"));
  auto linked =
      tween::Float(0.0f, 1.0f, 1.0f, [this](float) { log.push_back("value"); }).SetLink(obj).OnKill(Note("kill"));
  Sequence seq = tween::NewSequence();
  // The sequence has no target of its own. It has to end because a tween inside it loses the
  // child.
  seq.AppendInterval(0.5f).Append(tween::LocalMoveX(child->transform(), 1.0f, 1.0f)).OnKill(Note("kill"));
  TweenHandle late;
  obj->AddComponent<LateTweener>()->out = &late;
  Step();
  // Drops what the float's setter logged in the first frame, so any later entry comes from the
  // destruction or after it.
  log.clear();
  engine.GetScene().Destroy(obj);
  // The child goes down with its parent. Neither OnKill nor OnComplete may run for a destroyed
  // target, unlike an ordinary kill, and the setter is not called either.
  Step(20);
  EXPECT_TRUE(log.empty());
  // The cast gives all the list's elements one pointer type, which the braced list needs.
  for (const TweenHandle* h : {&onChild, &linked, static_cast<TweenHandle*>(&seq), &late}) EXPECT_FALSE(h->IsActive());
  onChild.Kill(true);
  seq.Kill(true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, ObjectDestroyedByACallbackStopsItsTweensTheSameFrame) {
  GameObject* other = engine.GetScene().CreateObject("Other");
  tween::DelayedCall(
      0.25f, [&] { engine.GetScene().Destroy(other); }, false);
  tween::LocalMoveX(other->transform(), 1.0f, 1.0f).OnKill(Note("kill"));
  // The call fires in the second frame and destroys the object from within the tween update. Two
  // more frames run afterwards, in which the move must not touch the freed transform.
  Step(4);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, InactiveObjectsKeepTweening) {
  obj->SetActive(false);
  tween::Scale(t, 2.0f, 0.25f);
  Step(2);
  EXPECT_EQ(t.LocalScale(), Vec3(2.0f));
}

// --- callbacks in the middle of an update --------------------------------------------------------

TEST_F(TweenTest, CallbacksMayKillCreateAndCompleteTweensMidUpdate) {
  GameObject* other = engine.GetScene().CreateObject("Other");
  Transform& o = other->transform();
  TweenHandle later, fresh;
  // The first kills a later one before its turn and starts a new one.
  auto first = tween::Float(0.0f, 1.0f, 1.0f, [](float) {}).OnUpdate([&] {
    // Runs before the victim has had its turn in this frame, so the update must skip an entry that
    // died after the pass began.
    later.Kill();
    // The handle tests false until it is assigned, so the tween is created in the first frame only
    // and not once per update.
    if (!fresh) fresh = tween::LocalMoveX(o, 5.0f, 1.0f).OnKill(Note("fresh-kill"));
  });
  later = tween::Scale(o, 3.0f, 1.0f).OnKill(Note("later-kill"));
  // One completes itself from its own update, one kills itself as it starts.
  TweenHandle self;
  // The callback refers to the variable, not to a copy, since the handle is assigned only after
  // the whole chain has been built. It is safe to use by the time the first update runs.
  self = tween::LocalMoveY(t, 1.0f, 1.0f).OnUpdate([&] { self.Complete(); }).OnComplete(Note("self-complete"));
  TweenHandle quitter;
  quitter = tween::LocalMoveZ(t, 1.0f, 1.0f).OnStart([&] { quitter.Kill(); }).OnKill(Note("quitter-kill"));
  // One replaces its own callback while it runs, then still uses its captures.
  TweenHandle swapper;
  swapper = tween::Float(0.0f, 1.0f, 1.0f, [](float) {
            }).OnUpdate([&, tag = std::string("a capture long enough to live on the heap")] {
    // Replaces the function that is running at this moment. The tween has to keep the old one
    // alive until it returns, or the captured string read on the next line would already be
    // destroyed.
    swapper.OnUpdate(Note("replaced"));
    log.push_back(tag.substr(0, 1));
  });
  Step();
  // Entries follow the order of creation: the first tween kills "later", then the others act in
  // turn. "replaced" is missing because the new callback takes effect from the next update.
  EXPECT_EQ(log, (Log{"later-kill", "self-complete", "quitter-kill", "a"}));
  log.clear();
  // Removed so that the count further down covers just the first tween, the fresh one and the
  // sequence.
  swapper.Kill();
  EXPECT_EQ(o.LocalScale(), Vec3(1.0f));  // the killed one never ran
  EXPECT_EQ(t.LocalPosition(), Vec3(0, 1, 0));
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(o.LocalPosition().x, 0.0f);  // created during the step, runs from the next

  // A sequence callback that kills everything, its own sequence included.
  log.clear();
  Sequence seq = tween::NewSequence();
  // The text is appended after KillAll returns, so the kill callbacks come before it in the log.
  // The sequence dies while running its own callback, and so the next one, due at the same time,
  // is not reached.
  seq.AppendCallback([&] { log.push_back("kill-all " + std::to_string(tween::KillAll())); })
      .AppendCallback(Note("never"))
      .OnKill(Note("seq-kill"));
  Step();
  EXPECT_EQ(log, (Log{"fresh-kill", "seq-kill", "kill-all 3"}));
  EXPECT_FALSE(first.IsActive());
  Step(3);
  EXPECT_EQ(engine.Tweens().ActiveCount(), 0);
}
