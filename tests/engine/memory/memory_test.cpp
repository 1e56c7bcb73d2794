#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

#include "engine/memory/block_pool.h"
#include "engine/memory/small_function.h"

using namespace engine;

namespace {

TEST(BlockPool, AFreedBlockIsHandedOutAgainForItsSizeClassOnly) {
  void* a = pool::Allocate(40);
  const std::size_t waiting = pool::FreeBlocks();
  pool::Free(a, 40);
  EXPECT_EQ(pool::FreeBlocks(), waiting + 1);
  void* other = pool::Allocate(200);  // another class: not that block
  EXPECT_NE(other, a);
  void* again = pool::Allocate(33);  // same class (33..48 bytes)
  EXPECT_EQ(again, a);
  EXPECT_EQ(pool::FreeBlocks(), waiting);
  pool::Free(again, 33);
  pool::Free(other, 200);
  // Larger than the pooled sizes: straight to the heap and back.
  void* big = pool::Allocate(pool::kLargestPooled + 1);
  pool::Free(big, pool::kLargestPooled + 1);
  EXPECT_EQ(pool::FreeBlocks(), waiting + 2);
}

// Counts the live copies of a callable, to see each is destroyed exactly once.
struct Tracked {
  int* live;
  int* calls;
  std::array<char, 1> pad{};
  Tracked(int* l, int* c) : live(l), calls(c) { ++*live; }
  Tracked(const Tracked& o) : live(o.live), calls(o.calls) { ++*live; }
  Tracked(Tracked&& o) noexcept : live(o.live), calls(o.calls) { ++*live; }
  ~Tracked() { --*live; }
  int operator()(int x) const {
    ++*calls;
    return x + 1;
  }
};

struct BigTracked : Tracked {  // too large for the inline room
  using Tracked::Tracked;
  std::array<char, 128> more{};
};

template <class F>
void CheckLifetime() {
  int live = 0, calls = 0;
  {
    SmallFunction<int(int)> f = F(&live, &calls);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(f(1), 2);
    SmallFunction<int(int)> g = std::move(f);  // moves, never copies
    EXPECT_FALSE(f);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(g(2), 3);
    g = nullptr;
    EXPECT_EQ(live, 0);
    g = F(&live, &calls);
    SmallFunction<int(int)> h = F(&live, &calls);
    h = std::move(g);  // the old callable of h goes
    EXPECT_EQ(live, 1);
    EXPECT_EQ(h(3), 4);
  }
  EXPECT_EQ(live, 0);
  EXPECT_EQ(calls, 3);
}

TEST(SmallFunction, InlineAndPooledCallablesLiveExactlyAsLongAsTheirHolder) {
  static_assert(sizeof(Tracked) <= SmallFunction<int(int)>::kInline);
  static_assert(sizeof(BigTracked) > SmallFunction<int(int)>::kInline);
  CheckLifetime<Tracked>();
  CheckLifetime<BigTracked>();
}

TEST(SmallFunction, EmptySourcesMakeAnEmptyFunction) {
  EXPECT_FALSE(SmallFunction<void()>(std::function<void()>{}));
  EXPECT_FALSE(SmallFunction<void()>(static_cast<void (*)()>(nullptr)));
  EXPECT_FALSE(SmallFunction<void()>(nullptr));
  EXPECT_THROW(SmallFunction<void()>{}(), std::bad_function_call);
  int hits = 0;
  SmallFunction<void()> f = std::function<void()>([&hits] { ++hits; });
  ASSERT_TRUE(f);
  f();
  EXPECT_EQ(hits, 1);
  // Move-only captures are fine.
  SmallFunction<int()> owner = [p = std::make_unique<int>(7)] { return *p; };
  EXPECT_EQ(owner(), 7);
}

}  // namespace
