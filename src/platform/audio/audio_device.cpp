/*
 * Opens a stereo float output through SDL, whose audio thread then pulls samples from the mixer
 * through a static callback. The constructor returns early with the device id still 0 when no
 * output seems present, SDL audio cannot start or the device does not open. The mixer is held by
 * reference and must outlive the device.
 */
#include "platform/audio/audio_device.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio_mixer.hpp"
#include "platform/log.hpp"

namespace gr {

namespace {
// Without a sound card or a sound server, asking the audio libraries only fills the terminal with
// their complaints: look first.
bool SoundOutputLikely() {
#ifdef __EMSCRIPTEN__
  return true;  // the browser's Web Audio
#else
  namespace fs = std::filesystem;
  std::error_code ec;
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;
  if (fs::exists("/dev/snd", ec)) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
    for (const char* socket : {"/pulse/native", "/pipewire-0"})
      if (fs::exists(std::string(run) + socket, ec)) return true;
  return false;
#endif
}
}  // namespace

AudioDevice::AudioDevice(AudioMixer& mixer) : mixer_(mixer) {
  if (!SoundOutputLikely()) {
    Log::Write("no sound card or sound server found; playing silently");
    return;
  }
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
  // The final 0 allows no format changes, so SDL converts for the hardware and the callback can
  // count on the requested rate, sample type and channels.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    Log::Write(std::string("no audio device: ") + SDL_GetError());
    return;
  }
  // SDL opens a device paused; the callback starts running from here.
  SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
  if (device_) SDL_CloseAudioDevice(device_);
}

void AudioDevice::Callback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<AudioDevice*>(user);
  // The length is in bytes and a stereo float frame takes 8, so 8192 bytes ask for 1024 frames.
  self->mixer_.Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

}  // namespace gr
