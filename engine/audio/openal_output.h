#pragma once
// Effects heard through OpenAL: each effect's waveform in a buffer, played on
// a small ring of sources so that quick repeats overlap.
#include <array>
#include <memory>

#include "engine/audio/sounds.h"

namespace engine::audio {

class OpenAlOutput : public AudioOutput {
 public:
  // The default device, or nullptr when there is none (a machine without
  // sound, a test run): the game then plays silently, which is no error.
  static std::unique_ptr<OpenAlOutput> Open();
  ~OpenAlOutput() override;
  OpenAlOutput(const OpenAlOutput&) = delete;
  OpenAlOutput& operator=(const OpenAlOutput&) = delete;

  void Play(Effect effect) override;

 private:
  struct Al;
  explicit OpenAlOutput(std::unique_ptr<Al> al);
  std::unique_ptr<Al> al_;
};

}  // namespace engine::audio
