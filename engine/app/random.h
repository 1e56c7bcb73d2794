#pragma once
#include <cstdint>

namespace engine {

// Seedable random numbers with the same sequence on every platform.
class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  float Value();                      // [0, 1]
  float Range(float min, float max);  // [min, max], inclusive
  int Range(int min, int maxExclusive);  // [min, max); min when the range is empty

 private:
  std::uint64_t s_[4];
};

// The engine's random numbers, as game code reads them.
class Random {
 public:
  static float Value();
  static float Range(float min, float max);
  static int Range(int min, int maxExclusive);
};

}  // namespace engine
