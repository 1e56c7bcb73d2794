/*
 * Checks sound effects as waveforms and their playback as a log of calls. The first test measures
 * each effect's length, loudness and ends, then compares every pair so that no two sound alike.
 * The second puts a recording output into the static Sounds state and resets that state at both
 * ends, which keeps its settings from leaking into other tests.
 */
#include "engine/audio/sounds.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/engine.h"

namespace {

using engine::audio::Effect;
using engine::audio::Sounds;

// The squares are summed in double to keep rounding small over many samples, and an empty waveform
// gives 0 instead of 0/0.
double Rms(const std::vector<float>& w) {
  double sum = 0.0;
  for (float s : w) sum += static_cast<double>(s) * s;
  return w.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(w.size()));
}

// How far apart two waveforms are, as the loudness of their difference over
// the louder one's (the shorter padded with silence).
double Difference(const std::vector<float>& a, const std::vector<float>& b) {
  // Equal waveforms give 0, and a sound against silence of the same length gives 1. At least one
  // of the two must be audible, or the final division is 0/0.
  const std::size_t n = std::max(a.size(), b.size());
  std::vector<float> d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = (i < a.size() ? a[i] : 0.0f) - (i < b.size() ? b[i] : 0.0f);
  return Rms(d) / std::max(Rms(a), Rms(b));
}

TEST(Sounds, EveryEffectIsAShortAudibleSoundOfItsOwn) {
  std::vector<std::vector<float>> waves;
  for (Effect e : engine::audio::kEffects) {
    const std::string name(engine::audio::EffectName(e));
    const std::vector<float> w = engine::audio::Synthesize(e);
    const double seconds = static_cast<double>(w.size()) / engine::audio::kSampleRate;
    EXPECT_GT(seconds, 0.03) << name;
    EXPECT_LT(seconds, 1.0) << name;
    EXPECT_GT(Rms(w), 0.03) << name << " is (nearly) silent";
    EXPECT_LE(*std::max_element(w.begin(), w.end(), [](float x, float y) { return std::abs(x) < std::abs(y); }), 1.0f);
    // No click at either end.
    EXPECT_LT(std::abs(w.front()), 0.05f) << name;
    EXPECT_LT(std::abs(w.back()), 0.05f) << name;
    waves.push_back(w);
  }
  for (std::size_t i = 0; i < waves.size(); ++i) {
    for (std::size_t j = i + 1; j < waves.size(); ++j) {
      EXPECT_GT(Difference(waves[i], waves[j]), 0.5)
          << engine::audio::EffectName(engine::audio::kEffects[i]) << " sounds like "
          << engine::audio::EffectName(engine::audio::kEffects[j]);
    }
  }
}

struct Recorder : engine::audio::AudioOutput {
  std::vector<Effect> heard;
  void Play(Effect e) override { heard.push_back(e); }
};

TEST(Sounds, PlaysOncePerFrameNotesWhatItPlayedAndMutedStaysQuiet) {
  engine::Engine engine;
  Sounds::Reset();
  Recorder out;
  // Sounds gets a bare pointer to a local object, so the output must be detached before the test
  // returns.
  Sounds::SetOutput(&out);
  Sounds::Play(Effect::Sale);
  Sounds::Play(Effect::Sale);  // ten pieces of one payment: one coin
  Sounds::Play(Effect::Tap);
  engine.Frame(1.0f / 60.0f);
  Sounds::Play(Effect::Sale);
  EXPECT_EQ(out.heard, (std::vector<Effect>{Effect::Sale, Effect::Tap, Effect::Sale}));
  // Taking the notes also empties them, which the second call shows.
  EXPECT_EQ(Sounds::TakePlayed(), out.heard);
  EXPECT_TRUE(Sounds::TakePlayed().empty());

  Sounds::SetMuted(true);
  engine.Frame(1.0f / 60.0f);
  Sounds::Play(Effect::Purchase);
  EXPECT_EQ(out.heard.size(), 3u);
  EXPECT_TRUE(Sounds::TakePlayed().empty());
  // No frame has run since the muted Purchase, so noting the next one also shows that a muted call
  // does not use up the effect's turn in the frame.
  Sounds::SetMuted(false);
  Sounds::SetOutput(nullptr);
  Sounds::Play(Effect::Purchase);  // no output: noted only
  EXPECT_EQ(Sounds::TakePlayed(), std::vector<Effect>{Effect::Purchase});
  Sounds::Reset();
}

}  // namespace
