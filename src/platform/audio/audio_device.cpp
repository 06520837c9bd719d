#include "platform/audio/audio_device.hpp"

#include <SDL.h>

#include <string>

#include "platform/audio/audio_mixer.hpp"
#include "platform/log.hpp"

namespace gr {

AudioDevice::AudioDevice(AudioMixer& mixer) : mixer_(mixer) {
  if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Write(std::string("no audio: ") + SDL_GetError());
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = AudioMixer::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioDevice::Callback;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Write(std::string("no audio device: ") + SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void AudioDevice::Callback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<AudioDevice*>(user);
  self->mixer_.Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace gr
