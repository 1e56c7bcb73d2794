#pragma once
// The game's sound effects through the page's Web Audio: each effect's
// waveform in an audio buffer made once, and a one-shot buffer source per
// play, as Web Audio means them to be used. Nothing runs between plays: no
// timer, no per-frame work. The browser starts the audio context only after a
// gesture; web_glue.js resumes it on the first touch or click.
#include <memory>

#include "engine/audio/sounds.h"

namespace web {

class PageAudioOutput : public engine::audio::AudioOutput {
 public:
  // nullptr when the page has no Web Audio: the game then plays silently.
  static std::unique_ptr<PageAudioOutput> Open();
  PageAudioOutput(const PageAudioOutput&) = delete;
  PageAudioOutput& operator=(const PageAudioOutput&) = delete;
  ~PageAudioOutput() override;

  void Play(engine::audio::Effect effect) override;

 private:
  PageAudioOutput() = default;
};

}  // namespace web
