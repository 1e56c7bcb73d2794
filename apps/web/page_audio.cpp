/*
 * Synthesizes the effects up front and copies their samples into page-side audio buffers, so a
 * play passes just an index to JavaScript. Open creates the context before adding buffers; the
 * destructor drops both. This state sits on Module, not in the object, so only one output may be
 * live at a time.
 */
#include "apps/web/page_audio.h"

#include <emscripten.h>

#include <vector>

namespace web {

namespace {

// The page's side: the context and the effects' buffers live on Module, where
// web_glue.js finds the context to resume it and to report its state.
EM_JS(int, fieldline_audio_open, (), {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  try {
    Module['fieldlineAudioContext'] = new Context();
  } catch (e) {
    return 0;
  }
  Module['fieldlineAudioBuffers'] = [];
  return 1;
});

EM_JS(int, fieldline_audio_add, (const float* samples, int count, int rate), {
  try {
    var buffer = Module['fieldlineAudioContext'].createBuffer(1, count, rate);
    // HEAPF32 is indexed in floats, so the byte address is divided by 4: 4096 becomes 1024. set()
    // copies, so the caller may free its samples afterwards.
    buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
    Module['fieldlineAudioBuffers'].push(buffer);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, fieldline_audio_play, (int index), {
  var context = Module['fieldlineAudioContext'];
  if (!context || context.state !== 'running') return;  // not started yet, or put away
  try {
    var source = context.createBufferSource();
    source.buffer = Module['fieldlineAudioBuffers'][index];
    source.connect(context.destination);
    source.start();
  } catch (e) {
  }
});

EM_JS(void, fieldline_audio_close, (), {
  var context = Module['fieldlineAudioContext'];
  delete Module['fieldlineAudioContext'];
  delete Module['fieldlineAudioBuffers'];
  if (context) context.close().catch(function () {});
});

}  // namespace

std::unique_ptr<PageAudioOutput> PageAudioOutput::Open() {
  if (!fieldline_audio_open()) return nullptr;
  // Owned before the loop, so a failed add closes the context through the destructor.
  std::unique_ptr<PageAudioOutput> output(new PageAudioOutput());
  for (engine::audio::Effect e : engine::audio::kEffects) {
    const std::vector<float> wave = engine::audio::Synthesize(e);
    if (!fieldline_audio_add(wave.data(), static_cast<int>(wave.size()), engine::audio::kSampleRate)) return nullptr;
  }
  return output;
}

PageAudioOutput::~PageAudioOutput() { fieldline_audio_close(); }

// The enum value is the buffer index, so kEffects must follow enum order from 0.
void PageAudioOutput::Play(engine::audio::Effect effect) { fieldline_audio_play(static_cast<int>(effect)); }

}  // namespace web
