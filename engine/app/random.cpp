/*
 * Turns one seed into a repeatable sequence: SplitMix fills the state, NextU32 steps it, the other
 * draws build on that, and Random's static calls share the current engine's generator.
 */
#include "engine/app/random.h"

#include "engine/app/engine.h"

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomSource::Seed(std::uint64_t seed) {
  // SplitMix advances the local seed each time, so the words differ and cannot all be zero, a
  // state the generator would never leave.
  for (auto& v : s_) v = SplitMix(seed);
}

std::uint32_t RandomSource::NextU32() {
  // xoshiro256**
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return static_cast<std::uint32_t>(result >> 32);
}

// Keeps 24 bits, which a float holds exactly; the top value 0xFFFFFF gives exactly 1.
float RandomSource::Value() { return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF); }

float RandomSource::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomSource::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Taken in 64 bits, since the difference may not fit an int. Range(3, 7) has span 4, so a draw
  // of 10 gives 3 + 2 = 5.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
  return min + static_cast<int>(NextU32() % span);
}

float Random::Value() { return Engine::Current().Rng().Value(); }
float Random::Range(float min, float max) { return Engine::Current().Rng().Range(min, max); }
int Random::Range(int min, int maxExclusive) { return Engine::Current().Rng().Range(min, maxExclusive); }

}  // namespace engine
