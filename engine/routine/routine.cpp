/*
 * Runs coroutines in steps driven from outside. Start takes over a coroutine and runs it to its
 * first suspension; each awaiter's await_suspend notes in the RoutineState what it waits for, and
 * Step resumes those whose Ready check passes. States stay in `states_`, in start order, until
 * Step sweeps out the finished ones, while RoutineHandle holds only a weak pointer. The clocks and
 * frame number given to Step must match those of Time, since the awaiters compute their due values
 * from Time.
 */
#include "engine/routine/routine.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/time/time.h"

namespace engine {

namespace {
// Waits in seconds are compared with a little slack so that a wait of 0.5 s
// at a fixed 1/60 s step ends on frame 30, not 31, despite rounding.
constexpr double kTimeSlack = 1e-6;
}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished;
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
  detail::RoutineState* self = h.promise().state;
  self->wait = detail::RoutineState::Wait::Routine;
  self->awaited = state_;
}

// Started at game time 2.0 in frame 120, a wait of 0.5 is due at 2.5. The frame condition makes
// even a zero or negative wait last until frame 121.
void WaitForSeconds::await_suspend(Routine::Handle h) const {
  detail::RoutineState* s = h.promise().state;
  s->wait = detail::RoutineState::Wait::GameTime;
  s->until = Time::GameTime() + static_cast<double>(seconds);
  s->frame = Time::FrameCount() + 1;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  detail::RoutineState* s = h.promise().state;
  s->wait = detail::RoutineState::Wait::RealTime;
  s->until = Time::RealtimeSinceStartup() + static_cast<double>(seconds);
  s->frame = Time::FrameCount() + 1;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  detail::RoutineState* s = h.promise().state;
  s->wait = detail::RoutineState::Wait::Frame;
  s->frame = Time::FrameCount() + 1;
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& s : states_) {
    if (s->handle) {
      s->handle.destroy();
      s->handle = nullptr;
    }
    s->finished = true;
  }
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  auto s = std::allocate_shared<detail::RoutineState>(pool::Allocator<detail::RoutineState>());
  s->handle = routine.handle_;
  routine.handle_ = nullptr;
  s->owner = owner;
  s->order = NextOrder();
  s->handle.promise().state = s.get();
  states_.push_back(s);
  RoutineHandle handle{std::weak_ptr<detail::RoutineState>(s)};
  // The promise link must be set by now because awaiters write through it. The routine may run to
  // its end here, so the returned handle can already be finished.
  Resume(*s);
  return handle;
}

// A coroutine frame must not be destroyed while it runs. When a routine stops itself, only the
// flag is set and Resume destroys the frame once control comes back.
void RoutineScheduler::Finish(detail::RoutineState& s) {
  s.finished = true;
  if (!s.executing && s.handle) {
    s.handle.destroy();
    s.handle = nullptr;
  }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (auto s = handle.state_.lock()) {
    if (!s->finished) Finish(*s);
  }
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& s : states_) {
    if (s->owner == owner && !s->finished) Finish(*s);
  }
}

bool RoutineScheduler::Ready(const detail::RoutineState& s) const {
  using W = detail::RoutineState::Wait;
  switch (s.wait) {
    case W::None:
      return false;
    case W::Frame:
      return frame_ >= s.frame;
    case W::GameTime:
      return frame_ >= s.frame && gameTime_ + kTimeSlack >= s.until;
    case W::RealTime:
      return frame_ >= s.frame && realTime_ + kTimeSlack >= s.until;
    // A child that is gone or was stopped counts as done, so its waiter goes on.
    case W::Routine: {
      auto child = s.awaited.lock();
      return !child || child->finished;
    }
  }
  return false;
}

// States are only erased at the end of Step (and by the destructor), so the
// plain pointers below stay valid while routines run, even when a routine
// starts others and the list grows.
void RoutineScheduler::Resume(detail::RoutineState& s) {
  detail::RoutineState* current = &s;
  while (current && !current->finished) {
    current->wait = detail::RoutineState::Wait::None;
    current->awaited.reset();
    current->executing = true;
    struct Guard {
      detail::RoutineState& st;
      ~Guard() { st.executing = false; }
    } guard{*current};
    current->handle.resume();
    guard.st.executing = false;

    const bool ranToEnd = current->handle && current->handle.done();
    if (ranToEnd || current->finished) {
      current->finished = true;
      if (current->handle) {
        current->handle.destroy();
        current->handle = nullptr;
      }
    }
    // Suspended, or stopped midway. Waiters on a stopped routine are not continued here; they pass
    // Ready when Step reaches them.
    if (!ranToEnd) return;
    // A routine that was waiting for this one goes on in the same frame.
    detail::RoutineState* next = nullptr;
    for (const auto& other : states_) {
      if (!other->finished && other->wait == detail::RoutineState::Wait::Routine &&
          other->awaited.lock().get() == current && !other->executing) {
        next = other.get();
        break;
      }
    }
    current = next;
  }
}

void RoutineScheduler::Step(double gameTime, double realTime, std::int64_t frame) {
  gameTime_ = gameTime;
  realTime_ = realTime;
  frame_ = frame;
  // Routines started during the loop land beyond `count`; Start has already run their first
  // stretch, so they wait for the next Step. The loop uses an index because that growth may move
  // the vector's storage.
  const std::size_t count = states_.size();
  for (std::size_t i = 0; i < count; ++i) {
    detail::RoutineState* s = states_[i].get();
    // Guest work numbered below this routine goes first: with orders 3 and 8 and nextDue 5, it
    // runs between them. `finished` is read again afterwards in case the guest stopped this
    // routine.
    if (guest_ && guest_->nextDue < s->order && !s->finished) guest_->RunUpTo(s->order);
    if (!s->finished && !s->executing && Ready(*s)) Resume(*s);
  }
  if (guest_ && guest_->nextDue != UINT64_MAX) guest_->RunUpTo(UINT64_MAX);
  states_.erase(std::remove_if(states_.begin(), states_.end(),
                               [](const StatePtr& s) { return s->finished && !s->executing; }),
                states_.end());
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(states_.begin(), states_.end(), [](const StatePtr& s) { return !s->finished; }));
}

}  // namespace engine
