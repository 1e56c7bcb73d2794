#pragma once
// A move-only callable like std::function, with room inline for the captures
// a game callback usually has (an object pointer, a handle or two, a
// std::function); larger callables live in a pool block. Creating, moving and
// dropping one therefore never goes to the heap once the pool is warm.
// An empty std::function or null function pointer makes an empty one.
// Each target type costs one call function; a trivially copyable one (a
// lambda capturing pointers and numbers, the common case) is moved by a copy
// of the bytes and needs no destructor, so it brings nothing else.
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/memory/block_pool.h"

namespace engine {

template <class Sig>
class SmallFunction;

template <class R, class... Args>
class SmallFunction<R(Args...)> {
 public:
  static constexpr std::size_t kInline = 5 * sizeof(void*);

  SmallFunction() noexcept = default;
  SmallFunction(std::nullptr_t) noexcept {}

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  SmallFunction(F&& f) {  // NOLINT: converts like std::function
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || IsStdFunction<D>::value) {
      if (!f) return;
    }
    if constexpr (FitsInline<D>() && std::is_trivially_copyable_v<D>) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      ops_ = &TrivialOps<D>::table;
    } else if constexpr (FitsInline<D>()) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      ops_ = &InlineOps<D>::table;
    } else {
      void* block = pool::Allocate(sizeof(D));
      try {
        ::new (block) D(std::forward<F>(f));
      } catch (...) {
        pool::Free(block, sizeof(D));
        throw;
      }
      ::new (static_cast<void*>(buffer_)) void*(block);
      ops_ = &PooledOps<D>::table;
    }
  }

  SmallFunction(SmallFunction&& other) noexcept { Take(other); }
  SmallFunction& operator=(SmallFunction&& other) noexcept {
    if (this != &other) {
      Clear();
      Take(other);
    }
    return *this;
  }
  SmallFunction& operator=(std::nullptr_t) noexcept {
    Clear();
    return *this;
  }
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction>>>
  SmallFunction& operator=(F&& f) {
    SmallFunction tmp(std::forward<F>(f));
    Clear();
    Take(tmp);
    return *this;
  }
  SmallFunction(const SmallFunction&) = delete;
  SmallFunction& operator=(const SmallFunction&) = delete;
  ~SmallFunction() { Clear(); }

  explicit operator bool() const noexcept { return ops_ != nullptr; }

  R operator()(Args... args) const {
    if (!ops_) throw std::bad_function_call();
    return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void* storage, Args&&... args);
    // Move-constructs into `to` and destroys `from`; null: a copy of the bytes.
    void (*relocate)(void* from, void* to) noexcept;
    void (*destroy)(void* storage) noexcept;  // null: nothing to destroy
  };

  template <class T>
  struct IsStdFunction : std::false_type {};
  template <class S>
  struct IsStdFunction<std::function<S>> : std::true_type {};

  template <class D>
  static constexpr bool FitsInline() {
    return sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
           std::is_nothrow_move_constructible_v<D>;
  }

  template <class D>
  struct TrivialOps {
    static R Call(void* s, Args&&... args) {
      return std::invoke(*std::launder(static_cast<D*>(s)), std::forward<Args>(args)...);
    }
    static constexpr Ops table{&Call, nullptr, nullptr};
  };

  template <class D>
  struct InlineOps {
    static D& Get(void* s) { return *std::launder(static_cast<D*>(s)); }
    static R Call(void* s, Args&&... args) { return std::invoke(Get(s), std::forward<Args>(args)...); }
    static void Relocate(void* from, void* to) noexcept {
      ::new (to) D(std::move(Get(from)));
      Get(from).~D();
    }
    static void Destroy(void* s) noexcept { Get(s).~D(); }
    static constexpr Ops table{&Call, &Relocate, &Destroy};
  };

  template <class D>
  struct PooledOps {
    static D& Get(void* s) { return *std::launder(static_cast<D*>(*static_cast<void**>(s))); }
    static R Call(void* s, Args&&... args) { return std::invoke(Get(s), std::forward<Args>(args)...); }
    static void Relocate(void* from, void* to) noexcept { ::new (to) void*(*static_cast<void**>(from)); }
    static void Destroy(void* s) noexcept {
      void* block = *static_cast<void**>(s);
      static_cast<D*>(block)->~D();
      pool::Free(block, sizeof(D));
    }
    static constexpr Ops table{&Call, &Relocate, &Destroy};
  };

  void Take(SmallFunction& other) noexcept {
    if (!other.ops_) return;
    if (other.ops_->relocate) {
      other.ops_->relocate(other.buffer_, buffer_);
    } else {
      std::memcpy(buffer_, other.buffer_, kInline);
    }
    ops_ = other.ops_;
    other.ops_ = nullptr;
  }
  void Clear() noexcept {
    if (!ops_) return;
    const Ops* ops = ops_;
    ops_ = nullptr;
    if (ops->destroy) ops->destroy(buffer_);
  }

  alignas(std::max_align_t) unsigned char buffer_[kInline];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
