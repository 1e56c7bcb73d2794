/*
 * Queues raw pointer events and, once per BeginFrame, folds them into a compact array of finger
 * slots. Feed only appends; BeginFrame first drops the slots that ended last frame, then replays
 * the queue in order against the survivors, and last works out delta and phase for the live slots.
 * Events that cannot apply yet stay in pending_, so the queue carries state between frames just as
 * the slots do.
 */
#include "engine/input/touch_source.h"

#include <algorithm>

#include "engine/app/engine.h"

namespace engine {

namespace {
constexpr std::size_t kMaxBlocked = 16;
}

TouchSource::TouchSource() { pending_.reserve(64); }

void TouchSource::Feed(TouchEventKind kind, Vec2 screenPos, int pointerId) {
  pending_.push_back(Pending{kind, screenPos, pointerId});
}

float TouchSource::TapRadius() {
  const ScreenState screen = Engine::HasCurrent() ? Engine::Current().ScreenData() : ScreenState{};
  return TapRadiusFraction * static_cast<float>(std::max(screen.width, screen.height));
}

// pointer_ is left alone, so PointerPosition still gives the last known place after a reset.
void TouchSource::Reset() {
  pending_.clear();
  count_ = 0;
}

TouchSource::Slot* TouchSource::FindSlot(int pointerId) {
  for (std::size_t i = 0; i < count_; ++i) {
    if (touches_[i].pointerId == pointerId) return &touches_[i];
  }
  return nullptr;
}

int TouchSource::FreeFingerId() const {
  // Ends at id == count_ at the latest, because count_ fingers can hold at most count_ ids. With
  // fingers 0 and 2 down the result is 1.
  for (int id = 0;; ++id) {
    bool used = false;
    for (std::size_t i = 0; i < count_; ++i) used = used || touches_[i].touch.fingerId == id;
    if (!used) return id;
  }
}

void TouchSource::Track(Slot& s, Vec2 position, float radius) {
  s.touch.position = position;
  // Sticky: a finger that strays and comes back to its start is still no tap.
  if (glm::distance(position, s.touch.startPosition) > radius) s.leftRadius = true;
}

void TouchSource::BeginFrame(double realTime) {
  const float radius = TapRadius();
  std::array<int, kMaxBlocked> blocked{};
  std::size_t blockedCount = 0;

  // Fingers reported as lifted last frame are gone now. Their pointers start
  // no new touch in this frame, so a frame without that finger always comes
  // between two touches (readers rely on seeing it).
  std::size_t alive = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const TouchPhase p = touches_[i].touch.phase;
    if (p != TouchPhase::Ended && p != TouchPhase::Canceled) {
      touches_[alive++] = touches_[i];
    } else if (blockedCount < kMaxBlocked) {
      blocked[blockedCount++] = touches_[i].pointerId;
    }
  }
  count_ = alive;
  for (std::size_t i = 0; i < count_; ++i) {
    touches_[i].changed = false;
    // Taken before any event is applied, so delta sums up all moves fed since the last frame.
    touches_[i].previous = touches_[i].touch.position;
  }

  auto isBlocked = [&](int id) {
    return std::find(blocked.begin(), blocked.begin() + static_cast<std::ptrdiff_t>(blockedCount), id) !=
           blocked.begin() + static_cast<std::ptrdiff_t>(blockedCount);
  };
  auto block = [&](int id) {
    if (blockedCount < kMaxBlocked) blocked[blockedCount++] = id;
  };

  std::size_t keep = 0;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Pending e = pending_[i];
    bool consumed = true;
    Slot* s = isBlocked(e.pointerId) ? nullptr : FindSlot(e.pointerId);
    if (isBlocked(e.pointerId) || (s && s->changed)) {
      // This finger already changed phase this frame: the event waits.
      consumed = false;
      // Blocks the pointer, not just this event, so that its later events cannot overtake the
      // waiting one. Down, Up, Down fed together give Began in frame 1, Ended in frame 2, no
      // finger in frame 3 and Began in frame 4.
      block(e.pointerId);
    } else {
      switch (e.kind) {
        case TouchEventKind::Down:
          if (s) {
            // A down without the up of the previous touch: that touch is lost.
            s->touch.phase = TouchPhase::Canceled;
            s->touch.isTap = false;
            s->changed = true;
            consumed = false;
            block(e.pointerId);
          } else if (count_ < touches_.size() && (multiTouch_ || count_ == 0)) {
            // A Down that gets no slot is consumed all the same; the Move and Up that follow it
            // find no slot and do nothing.
            Slot& n = touches_[count_];
            n.touch = Touch{FreeFingerId(), TouchPhase::Began, realTime, e.position, e.position, Vec2(0.0f), false};
            n.pointerId = e.pointerId;
            n.previous = e.position;
            n.startTime = realTime;
            n.leftRadius = false;
            n.changed = true;
            ++count_;
          }
          break;
        case TouchEventKind::Move:
          if (s) Track(*s, e.position, radius);
          break;
        case TouchEventKind::Up:
          if (s) {
            Track(*s, e.position, radius);
            s->touch.phase = TouchPhase::Ended;
            // Both times are frame times, so a finger held for exactly 0.5 s is no longer a tap.
            s->touch.isTap = !s->leftRadius && realTime - s->startTime < TapMaxSeconds;
            s->changed = true;
          }
          break;
        case TouchEventKind::Cancel:
          if (s) {
            Track(*s, e.position, radius);
            s->touch.phase = TouchPhase::Canceled;
            s->touch.isTap = false;
            s->changed = true;
          }
          break;
      }
    }
    if (!consumed) pending_[keep++] = e;
  }
  pending_.resize(keep);

  for (std::size_t i = 0; i < count_; ++i) {
    Slot& s = touches_[i];
    s.touch.delta = s.touch.position - s.previous;
    if (!s.changed) s.touch.phase = s.touch.delta != Vec2(0.0f) ? TouchPhase::Moved : TouchPhase::Stationary;
    s.touch.time = realTime;
  }
  // Slot 0 is the oldest finger. When it is dropped the next oldest moves up and the pointer jumps
  // to that one.
  if (count_ > 0) pointer_ = touches_[0].touch.position;
}

}  // namespace engine
