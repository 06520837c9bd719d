// AudioMixer: synthesised game sound (no sample files). Game code sets voice parameters once per
// frame; the audio device (or a test) pulls mixed samples. Silent when muted, and a soft limiter
// keeps the output inside [-1, 1] whatever is playing.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace gr {

class AudioMixer {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kEngineVoices = 8;

  /// A continuous engine note: pitch follows rpm (0..1), loudness follows throttle and distance.
  struct EngineVoice {
    float rpm = 0.0f;
    float throttle = 0.0f;
    float volume = 0.0f;  // 0 silences the voice
  };

  AudioMixer();

  // --- what the game sets (main thread)
  void SetEngine(int voice, const EngineVoice& v);
  /// Tyre screech loudness 0..1 (held until changed).
  void SetScreech(float amount);
  /// Police siren loudness 0..1 (held until changed).
  void SetSiren(float volume);
  /// A collision thump, strength 0..1.
  void PlayThump(float strength);
  /// A hard crash: a crunch of metal over the thump, strength 0..1.
  void PlayCrash(float strength);
  /// A countdown beep; `high` for the start signal.
  void PlayBeep(bool high);
  void SetMasterVolume(float v);
  float MasterVolume() const { return master_.load(); }
  void SetMuted(bool m) { muted_ = m; }
  bool Muted() const { return muted_.load(); }
  void ToggleMute() { muted_ = !muted_; }
  /// Silences every voice (scene change).
  void StopAll();

  // --- what the device pulls (audio thread)
  /// Fills `out` with `frames` stereo frames (interleaved float L, R).
  void Mix(float* out, int frames);

 private:
  struct OneShot {
    enum Kind { Thump, Crash, BeepLow, BeepHigh } kind;
    float strength;
    int age;  // samples
  };
  std::mutex mutex_;  // guards the voice parameters between the game and the audio thread
  std::array<EngineVoice, kEngineVoices> engines_{};
  std::array<double, kEngineVoices> enginePhase_{};
  std::array<float, kEngineVoices> engineRpmSmoothed_{};
  float screech_ = 0.0f, siren_ = 0.0f;
  double sirenPhase_ = 0.0, sirenSweep_ = 0.0, screechPhase_ = 0.0;
  std::vector<OneShot> oneShots_;
  uint32_t noise_ = 0x12345678u;
  std::atomic<float> master_{0.8f};
  std::atomic<bool> muted_{false};
};

}  // namespace gr
