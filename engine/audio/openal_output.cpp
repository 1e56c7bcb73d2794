/*
 * Plays the synthesized effects on the default sound device. Open renders each effect once into an
 * OpenAL buffer, so Play only has to point the next of eight sources at a buffer and start it. Al
 * holds the OpenAL handles, and its destructor closes the context and device when Open gives up
 * early.
 */
#include "engine/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::audio {

namespace {
constexpr std::size_t kSources = 8;
}

struct OpenAlOutput::Al {
  ALCdevice* device = nullptr;    // owned: closed in ~Al
  ALCcontext* context = nullptr;  // owned
  std::array<ALuint, kEffectCount> buffers{};
  std::array<ALuint, kSources> sources{};
  std::size_t next = 0;
  bool ready = false;

  ~Al() {
    // Names are deleted only once both sets were generated, sources first because a buffer still
    // attached to a source cannot be deleted.
    if (ready) {
      alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
      alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    }
    if (context) {
      // A context must not be current when it is destroyed.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

std::unique_ptr<OpenAlOutput> OpenAlOutput::Open() {
  auto al = std::make_unique<Al>();
  al->device = alcOpenDevice(nullptr);
  if (!al->device) return nullptr;
  al->context = alcCreateContext(al->device, nullptr);
  if (!al->context || !alcMakeContextCurrent(al->context)) return nullptr;
  // Clears an older error, so that the checks below report only the calls made here.
  alGetError();
  alGenBuffers(static_cast<ALsizei>(al->buffers.size()), al->buffers.data());
  alGenSources(static_cast<ALsizei>(al->sources.size()), al->sources.data());
  if (alGetError() != AL_NO_ERROR) return nullptr;
  al->ready = true;
  std::vector<std::int16_t> pcm;
  for (Effect e : kEffects) {
    const std::vector<float> wave = Synthesize(e);
    pcm.resize(wave.size());
    std::transform(wave.begin(), wave.end(), pcm.begin(),
                   [](float s) { return static_cast<std::int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767.0f); });
    alBufferData(al->buffers[static_cast<std::size_t>(e)], AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), kSampleRate);
  }
  if (alGetError() != AL_NO_ERROR) return nullptr;
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(al)));
}

OpenAlOutput::OpenAlOutput(std::unique_ptr<Al> al) : al_(std::move(al)) {}

OpenAlOutput::~OpenAlOutput() = default;

void OpenAlOutput::Play(Effect effect) {
  Al& al = *al_;
  const ALuint source = al.sources[al.next];
  al.next = (al.next + 1) % al.sources.size();
  // The buffer of a playing source cannot be changed, hence the stop; a ninth effect in quick
  // succession cuts off the first.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(al.buffers[static_cast<std::size_t>(effect)]));
  alSourcePlay(source);
}

}  // namespace engine::audio
