#pragma once
// The game's short sound effects: synthesised by our own code (no sound
// files), played through whichever output the front end gives (OpenAL in the
// window, Web Audio in the browser; none headless, where the effects played are only
// listed), and muted as the player chooses.
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace engine::audio {

enum class Effect { Tap, Purchase, Sale, Harvest, RecipeDone, OfflineReward };
inline constexpr std::size_t kEffectCount = 6;
inline constexpr std::array<Effect, kEffectCount> kEffects = {Effect::Tap,     Effect::Purchase,   Effect::Sale,
                                                              Effect::Harvest, Effect::RecipeDone, Effect::OfflineReward};

// "tap", "purchase", "sale", "harvest", "recipe", "offline".
std::string_view EffectName(Effect effect);

inline constexpr int kSampleRate = 22050;
// The effect's waveform: mono samples in -1..1 at kSampleRate, a fraction of
// a second long, starting and ending at silence.
std::vector<float> Synthesize(Effect effect);

// Where effects are heard. Play must not block.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void Play(Effect effect) = 0;
};

// The sound service of the running game. One per process: the front end sets
// the output it owns (and clears it before destroying it).
class Sounds {
 public:
  // Plays an effect and notes it as played; muted, nothing is played or noted.
  // An effect asked for again within the same frame sounds once.
  static void Play(Effect effect);
  static void SetMuted(bool muted);
  static bool Muted();
  // Not owned; nullptr for none.
  static void SetOutput(AudioOutput* output);
  // The effects played since the last call, oldest first (at most a few
  // dozen are kept between calls).
  static std::vector<Effect> TakePlayed();
  // Forgets what was played and unmutes (a new game in the same process).
  static void Reset();
};

}  // namespace engine::audio
