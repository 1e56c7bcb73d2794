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

TEST(SmallFunction, TriviallyCopyableCallablesKeepTheirCapturesThroughMovesAndReplacement) {
  // Fills the inline room exactly: moves copy all of its bytes.
  std::array<int, SmallFunction<int(int)>::kInline / sizeof(int)> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i * 10 + 1);
  auto sum = [values](int x) {
    int s = x;
    for (int v : values) s += v;
    return s;
  };
  static_assert(std::is_trivially_copyable_v<decltype(sum)> && sizeof(sum) == SmallFunction<int(int)>::kInline);
  const int expected = sum(5);
  SmallFunction<int(int)> a = sum;
  SmallFunction<int(int)> b = std::move(a);
  SmallFunction<int(int)> c;
  c = std::move(b);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(c(5), expected);
  // A trivial callable replaces a tracked one (destroyed once), and the other way round.
  int live = 0, calls = 0;
  SmallFunction<int(int)> d = Tracked(&live, &calls);
  EXPECT_EQ(live, 1);
  d = std::move(c);
  EXPECT_EQ(live, 0);
  EXPECT_EQ(d(5), expected);
  d = Tracked(&live, &calls);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(d(5), 6);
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
