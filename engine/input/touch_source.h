#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "engine/scene/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as the game sees it in one frame.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and
// y pointing up, so a finger moving up the screen has a positive delta.y.
struct Touch {
  int fingerId = 0;          // slot of the finger: the lowest free one when it went down
  TouchPhase phase = TouchPhase::Began;
  double time = 0.0;         // real time of the frame that reports this phase
  Vec2 startPosition{0.0f};  // where the finger went down
  Vec2 position{0.0f};       // where it is now
  Vec2 delta{0.0f};          // movement since the previous frame
  bool isTap = false;        // set at Ended: short and never far from the start
};

enum class TouchEventKind { Down, Move, Up, Cancel };

// The touch screen. Front ends and scripts feed raw pointer events at any
// time; BeginFrame turns what was fed since the previous frame into this
// frame's touches:
// - a finger changes phase at most once per frame (Began, then later Ended),
//   so a down and an up fed between two frames still give a Began frame and
//   then an Ended frame; events that must wait stay queued, in order;
// - Ended / Canceled are reported in the frame the finger lifts, with the
//   finger still counted; the next frame no longer counts it;
// - a finger that did not change phase is Moved when its position changed
//   this frame, else Stationary.
class TouchSource {
 public:
  static constexpr int kMaxTouches = 5;
  // A touch shorter than this (seconds, real time) may be a tap.
  static constexpr double TapMaxSeconds = 0.5;
  // A tap never leaves this fraction of the larger screen side around its
  // start point (2% of 1920 px = 38.4 px on the reference phone).
  static constexpr float TapRadiusFraction = 0.02f;

  TouchSource();

  // `pointerId` tells fingers apart (a mouse or a single-touch script uses 0).
  void Feed(TouchEventKind kind, Vec2 screenPos, int pointerId = 0);

  // Turns the events fed since the last frame into this frame's touches.
  void BeginFrame(double realTime);

  int ActiveCount() const { return static_cast<int>(count_); }
  // Active touches in the order their fingers went down.
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)).touch; }
  const Touch* FirstActive() const { return count_ > 0 ? &touches_[0].touch : nullptr; }
  // The primary pointer: follows the first touch and stays where it was last.
  Vec2 PointerPosition() const { return pointer_; }

  // With multi-touch off only one finger is tracked at a time.
  bool MultiTouchEnabled() const { return multiTouch_; }
  void SetMultiTouchEnabled(bool enabled) { multiTouch_ = enabled; }

  // Tap radius in pixels for the current screen.
  static float TapRadius();

  // Drops every touch and queued event (e.g. the window lost focus).
  void Reset();

 private:
  struct Pending {
    TouchEventKind kind;
    Vec2 position;
    int pointerId;
  };
  struct Slot {
    Touch touch;
    int pointerId = 0;
    Vec2 previous{0.0f};   // position at the end of the previous frame
    double startTime = 0.0;
    bool leftRadius = false;
    bool changed = false;  // began or ended this frame
  };

  Slot* FindSlot(int pointerId);
  int FreeFingerId() const;
  void Track(Slot& s, Vec2 position, float radius);

  std::vector<Pending> pending_;
  std::array<Slot, kMaxTouches> touches_{};
  std::size_t count_ = 0;
  Vec2 pointer_{0.0f};
  bool multiTouch_ = true;
};

}  // namespace engine
