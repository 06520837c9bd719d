// AudioDevice: plays an AudioMixer through SDL audio (windowed runs only).
#pragma once

#include <cstdint>

namespace gr {

class AudioMixer;

class AudioDevice {
 public:
  /// Opens the default output; on failure the game stays silent (one log line).
  explicit AudioDevice(AudioMixer& mixer);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  bool Open() const { return device_ != 0; }

 private:
  static void Callback(void* user, uint8_t* stream, int len);
  AudioMixer& mixer_;
  uint32_t device_ = 0;
};

}  // namespace gr
