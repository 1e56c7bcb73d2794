#pragma once
// Recycled memory for the small objects a frame creates and drops all the
// time (tween nodes, routine frames and their states, callbacks too large to
// sit inline): freed blocks wait on a free list per size class and are handed
// out again, so a steady frame does not go to the heap. Blocks are not given
// back to the system; each list grows to the most blocks of its size that
// were alive at once. Larger requests go straight to the heap.
// Main thread only, like the rest of the frame.
#include <cstddef>
#include <new>

namespace engine::pool {

inline constexpr std::size_t kGranule = alignof(std::max_align_t);
inline constexpr std::size_t kLargestPooled = 1024;

void* Allocate(std::size_t size);
// `size` is the size given to Allocate.
void Free(void* p, std::size_t size) noexcept;

// Blocks of every size class currently waiting on the free lists.
std::size_t FreeBlocks();

// A standard allocator over the pool, for std::allocate_shared and containers.
template <class T>
struct Allocator {
  static_assert(alignof(T) <= kGranule, "the pool aligns to max_align_t");
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::pool
