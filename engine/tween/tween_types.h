#pragma once

namespace engine {

// Easing of a tween's progress. Curve means "use the AnimationCurve given to
// TweenHandle::SetEase"; without a curve it behaves as Linear.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InBack, OutBack, InQuart, OutQuart, InOutSine, Curve };

// How a looping tween replays: from the start again, or back and forth.
enum class LoopType { Restart, Yoyo };

// Maps progress 0..1 to eased progress. Every ease gives exactly 0 at 0 and 1
// at 1; InBack and OutBack overshoot by the classic 1.70158 factor.
float EaseValue(Ease e, float t);

}  // namespace engine
