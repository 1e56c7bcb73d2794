#include "engine/memory/block_pool.h"

#include <array>

#if defined(__SANITIZE_ADDRESS__)
#define FIELDLINE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FIELDLINE_POOL_ASAN 1
#endif
#endif
#ifdef FIELDLINE_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A block on a free list is poisoned past its link (the leak checker must
// still read the link to see the blocks behind it), so a use after free is
// still caught.
#define POOL_POISON(p, n) \
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(FreeBlock), (n) - sizeof(FreeBlock))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::pool {

namespace {

struct FreeBlock {
  FreeBlock* next;
};

constexpr std::size_t kClasses = kLargestPooled / kGranule;

// Plain pointers, constant-initialised and never destroyed: blocks freed while
// static objects are torn down at exit still find their list.
std::array<FreeBlock*, kClasses> g_free{};
std::size_t g_freeCount = 0;

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
std::size_t ClassSize(std::size_t c) { return (c + 1) * kGranule; }

}  // namespace

void* Allocate(std::size_t size) {
  if (size > kLargestPooled) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  FreeBlock* b = g_free[c];
  if (!b) return ::operator new(ClassSize(c));
  POOL_UNPOISON(b, ClassSize(c));
  g_free[c] = b->next;
  --g_freeCount;
  return b;
}

void Free(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size > kLargestPooled) {
    ::operator delete(p);
    return;
  }
  const std::size_t c = ClassOf(size);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = g_free[c];
  g_free[c] = b;
  ++g_freeCount;
  POOL_POISON(b, ClassSize(c));
}

std::size_t FreeBlocks() { return g_freeCount; }

}  // namespace engine::pool
