#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/memory/small_function.h"

namespace engine {

namespace detail {
struct EventSlotsBase {
  virtual ~EventSlotsBase() = default;
  virtual void Remove(std::uint64_t id) = 0;
};
}  // namespace detail

// Unsubscribes when destroyed or reset. Components keep theirs as members so a
// destroyed component never hears an event again.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::EventSlotsBase> slots, std::uint64_t id)
      : slots_(std::move(slots)), id_(id) {}
  Subscription(Subscription&& o) noexcept : slots_(std::move(o.slots_)), id_(o.id_) { o.id_ = 0; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      slots_ = std::move(o.slots_);
      id_ = o.id_;
      o.id_ = 0;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  void Reset() {
    if (id_ != 0) {
      if (auto s = slots_.lock()) s->Remove(id_);
    }
    slots_.reset();
    id_ = 0;
  }
  bool Active() const { return id_ != 0 && !slots_.expired(); }

 private:
  std::weak_ptr<detail::EventSlotsBase> slots_;
  std::uint64_t id_ = 0;
};

// A list of handlers called synchronously, in subscription order, inside
// Invoke. Handlers added during an Invoke wait for the next one; handlers
// removed during an Invoke are not called afterwards.
template <class... Args>
class Event {
 public:
  using Handler = SmallFunction<void(Args...)>;

  Event() : slots_(std::make_shared<Slots>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler h) {
    const std::uint64_t id = ++slots_->nextId;
    slots_->entries.push_back(Entry{id, std::make_shared<Handler>(std::move(h))});
    return Subscription(std::weak_ptr<detail::EventSlotsBase>(slots_), id);
  }

  template <class... CallArgs>
  void Invoke(CallArgs&&... args) {
    std::shared_ptr<Slots> keep = slots_;  // survives a handler that destroys the owner
    ++keep->depth;
    const std::size_t count = keep->entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (keep->entries[i].id == 0) continue;
      // Held by value: the handler may unsubscribe itself or subscribe others.
      std::shared_ptr<Handler> h = keep->entries[i].handler;
      (*h)(args...);
    }
    if (--keep->depth == 0) keep->Compact();
  }

  std::size_t HandlerCount() const {
    std::size_t n = 0;
    for (const auto& e : slots_->entries) n += e.id != 0;
    return n;
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Handler> handler;
  };
  struct Slots : detail::EventSlotsBase {
    std::vector<Entry> entries;
    std::uint64_t nextId = 0;
    int depth = 0;
    void Remove(std::uint64_t id) override {
      for (auto& e : entries) {
        if (e.id == id) {
          e.id = 0;
        }
      }
      if (depth == 0) Compact();
    }
    void Compact() {
      std::erase_if(entries, [](const Entry& e) { return e.id == 0; });
    }
  };
  std::shared_ptr<Slots> slots_;
};

}  // namespace engine
