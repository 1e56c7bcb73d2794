#include "engine/audio/sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/app/engine.h"

namespace engine::audio {

namespace {

constexpr std::size_t kKeptPlayed = 64;

struct State {
  AudioOutput* output = nullptr;
  bool muted = false;
  std::vector<Effect> played;  // room for kKeptPlayed from the start: playing never allocates
  std::array<long long, kEffectCount> lastFrame{};
  State() {
    played.reserve(kKeptPlayed);
    lastFrame.fill(-1);
  }
};

State& Global() {
  static State state;
  return state;
}

// -2 stands for no engine: Play compares only numbers from 0 up, so without frames repeats are not
// dropped.
long long FrameNow() { return Engine::HasCurrent() ? static_cast<long long>(Engine::Current().TimeData().frameCount) : -2; }

// A note: a sine (with a little of its octave for body) under an envelope
// that rises in 4 ms and decays exponentially; the pitch may glide.
struct Note {
  // Synthesize fills these fields by position, so a field added in between or moved shifts the
  // meaning of its tables.
  float start = 0.0f;     // seconds into the effect
  float length = 0.1f;    // seconds
  float frequency = 440.0f;
  float glide = 1.0f;     // frequency multiplier reached at the end
  float volume = 0.5f;
  float decay = 8.0f;     // per second
  float octave = 0.25f;   // share of the octave above
  bool noise = false;     // a soft noise burst in place of the tone
};

std::vector<float> Render(const std::vector<Note>& notes) {
  float total = 0.0f;
  for (const Note& n : notes) total = std::max(total, n.start + n.length);
  // Long enough for the note that ends last, plus a spare zero sample: the 0.05 s tap needs
  // 1102.5, rounded up to 1103, and gets 1104.
  std::vector<float> out(static_cast<std::size_t>(std::ceil(total * kSampleRate)) + 1, 0.0f);
  constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
  // A fixed start, so the noise, and with it the waveform, comes out the same on each call.
  std::uint32_t seed = 0x9E3779B9u;
  for (const Note& n : notes) {
    const auto first = static_cast<std::size_t>(n.start * kSampleRate);
    const auto count = static_cast<std::size_t>(n.length * kSampleRate);
    float phase = 0.0f;
    float low = 0.0f;
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
      const float t = static_cast<float>(i) / kSampleRate;
      const float u = t / n.length;
      const float attack = std::min(1.0f, t / 0.004f);
      // Fades the last 10 ms towards zero, since the decay alone would leave a step at the end,
      // heard as a click.
      const float release = std::min(1.0f, (n.length - t) / 0.01f);
      const float envelope = attack * release * std::exp(-n.decay * t);
      float v = 0.0f;
      if (n.noise) {
        seed = seed * 1664525u + 1013904223u;
        const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        low += (white - low) * 0.25f;  // softened
        v = low;
      } else {
        // With frequency 900 and glide 0.6 the pitch is about 697 halfway and nears 540 at the
        // end.
        const float f = n.frequency * std::pow(n.glide, u);
        // Summing the phase step by step keeps the wave unbroken while the pitch moves.
        phase += twoPi * f / kSampleRate;
        v = std::sin(phase) + n.octave * std::sin(2.0f * phase);
      }
      out[first + i] += n.volume * envelope * v;
    }
  }
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return out;
}

}  // namespace

std::string_view EffectName(Effect effect) {
  switch (effect) {
    case Effect::Tap:
      return "tap";
    case Effect::Purchase:
      return "purchase";
    case Effect::Sale:
      return "sale";
    case Effect::Harvest:
      return "harvest";
    case Effect::RecipeDone:
      return "recipe";
    case Effect::OfflineReward:
      return "offline";
  }
  return "?";
}

std::vector<float> Synthesize(Effect effect) {
  switch (effect) {
    case Effect::Tap:  // a short wooden click
      return Render({{0.0f, 0.05f, 900.0f, 0.6f, 0.5f, 60.0f, 0.1f, false}});
    case Effect::Purchase:  // two rising notes
      return Render({{0.0f, 0.09f, 523.25f, 1.0f, 0.45f, 12.0f, 0.3f, false},
                     {0.08f, 0.16f, 783.99f, 1.0f, 0.45f, 10.0f, 0.3f, false}});
    case Effect::Sale:  // the coin: a bright ping and its higher partner
      return Render({{0.0f, 0.06f, 1318.5f, 1.0f, 0.35f, 20.0f, 0.1f, false},
                     {0.05f, 0.22f, 1975.5f, 1.0f, 0.35f, 14.0f, 0.1f, false}});
    case Effect::Harvest:  // a soft pluck with a rustle
      return Render({{0.0f, 0.07f, 0.0f, 1.0f, 0.25f, 30.0f, 0.0f, true},
                     {0.0f, 0.14f, 330.0f, 1.4f, 0.4f, 18.0f, 0.4f, false}});
    case Effect::RecipeDone:  // a three-note chime
      return Render({{0.0f, 0.12f, 659.25f, 1.0f, 0.35f, 8.0f, 0.2f, false},
                     {0.1f, 0.12f, 830.61f, 1.0f, 0.35f, 8.0f, 0.2f, false},
                     {0.2f, 0.3f, 987.77f, 1.0f, 0.35f, 6.0f, 0.2f, false}});
    case Effect::OfflineReward:  // a rising fanfare
      return Render({{0.0f, 0.12f, 523.25f, 1.0f, 0.35f, 6.0f, 0.3f, false},
                     {0.1f, 0.12f, 659.25f, 1.0f, 0.35f, 6.0f, 0.3f, false},
                     {0.2f, 0.12f, 783.99f, 1.0f, 0.35f, 6.0f, 0.3f, false},
                     {0.3f, 0.4f, 1046.5f, 1.0f, 0.4f, 4.0f, 0.3f, false}});
  }
  return {};
}

void Sounds::Play(Effect effect) {
  State& s = Global();
  // Leaves lastFrame alone, so an effect refused here can still sound in the same frame after
  // unmuting.
  if (s.muted) return;
  const long long frame = FrameNow();
  long long& last = s.lastFrame[static_cast<std::size_t>(effect)];
  if (frame >= 0 && last == frame) return;
  last = frame;
  // At 64 entries the oldest makes room, so the list stays bounded when nobody calls TakePlayed.
  if (s.played.size() >= kKeptPlayed) s.played.erase(s.played.begin());
  s.played.push_back(effect);
  if (s.output) s.output->Play(effect);
}

void Sounds::SetMuted(bool muted) { Global().muted = muted; }

bool Sounds::Muted() { return Global().muted; }

void Sounds::SetOutput(AudioOutput* output) { Global().output = output; }

std::vector<Effect> Sounds::TakePlayed() {
  // A copy, so that the list keeps its room for the next frames' effects.
  std::vector<Effect>& played = Global().played;
  std::vector<Effect> out(played.begin(), played.end());
  played.clear();
  return out;
}

void Sounds::Reset() {
  State& s = Global();
  s.muted = false;
  s.played.clear();
  // A later engine counts its own frames, and a number left from the old one could match and
  // swallow an effect. The output stays set.
  s.lastFrame.fill(-1);
}

}  // namespace engine::audio
