#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/memory/block_pool.h"
#include "engine/routine/coro.h"

namespace engine {

class Component;
class RoutineScheduler;

namespace detail {
struct RoutineState;
}

// The return type of a timed routine:
//   Routine Blink() { Show(); co_await WaitForSeconds(0.5f); Hide(); }
// A Routine does nothing until a component starts it (Component::StartRoutine).
class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
    // Routine frames come from the pool: routines started every few frames
    // (a worker's next trip) cost no heap allocation.
    static void* operator new(std::size_t size) { return pool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::Free(p, size); }
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// A non-owning handle on a started routine. Empty, finished and stopped
// routines all read as not running.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  void Reset() { state_.reset(); }

  // `co_await handle` waits until that routine ends (at once if it has).
  bool await_ready() const { return !IsRunning(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}

 private:
  friend class RoutineScheduler;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  std::weak_ptr<detail::RoutineState> state_;
};

// Waits of a routine.
struct WaitForSeconds {  // seconds of game time
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

struct WaitForSecondsRealtime {  // seconds of real time
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

struct NextFrame {  // resume in the next frame's routine step
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const {}
};

namespace detail {
struct RoutineState {
  enum class Wait { None, Frame, GameTime, RealTime, Routine };
  Routine::Handle handle;
  Component* owner = nullptr;
  Wait wait = Wait::None;
  double until = 0.0;
  std::int64_t frame = 0;
  std::weak_ptr<RoutineState> awaited;  // the routine this one waits for
  bool executing = false;
  bool finished = false;  // ran to its end, or was stopped
  std::uint64_t order = 0;  // place in the start order (RoutineScheduler::NextOrder)
};
}  // namespace detail

// Work that takes its turn among the routines of a step by start order: the
// walkers' arrival watches, which used to be routines themselves.
class RoutineStepGuest {
 public:
  virtual ~RoutineStepGuest() = default;
  // Runs what is due before the routine started at `order` resumes
  // (every remaining thing for the largest value, at the end of the step).
  virtual void RunUpTo(std::uint64_t order) = 0;
  // The start order of the guest's next due thing; the scheduler calls
  // RunUpTo only for routines started after it.
  std::uint64_t nextDue = UINT64_MAX;
};

// Runs every started routine. Owned by the Engine; step 4 of the frame.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Component* owner);
  // Resumes the routines whose wait is over, in the order they were started,
  // with the guest's work in its turn.
  void Step(double gameTime, double realTime, std::int64_t frame);
  std::size_t RunningCount() const;

  // The next place in the start order, shared with the guest.
  std::uint64_t NextOrder() { return ++order_; }
  void SetGuest(RoutineStepGuest* guest) { guest_ = guest; }

 private:
  using StatePtr = std::shared_ptr<detail::RoutineState>;
  void Resume(detail::RoutineState& s);
  void Finish(detail::RoutineState& s);
  bool Ready(const detail::RoutineState& s) const;

  std::vector<StatePtr> states_;
  double gameTime_ = 0.0;
  double realTime_ = 0.0;
  std::int64_t frame_ = 0;
  std::uint64_t order_ = 0;
  RoutineStepGuest* guest_ = nullptr;
};

}  // namespace engine
