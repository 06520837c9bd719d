/*
 * Synthesises the game's sound sample by sample from a few parameters. The setters clamp and store
 * held levels, or queue one-shots, under a mutex; the mixing call holds the same mutex for a whole
 * buffer while it sums the voices, limits the result and writes it to both channels. Master volume
 * and mute are atomics read once per buffer, so a change is heard from the next buffer on.
 */
#include "platform/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace gr {
namespace {
constexpr double kTwoPi = 6.283185307179586;

// Phases here count cycles, not radians, and only the fraction matters: 0.75 and 3.75 both give
// 0.5.
float Saw(double phase) { return static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0); }
float Square(double phase) { return phase - std::floor(phase) < 0.5 ? 1.0f : -1.0f; }
// Soft limiter: linear for quiet signals, approaches +-1 but never reaches it.
float Limit(float x) { return 0.98f * std::tanh(x); }
}  // namespace

// Matches the cap of 16 in the Play methods, so queuing a sound never reallocates while the audio
// thread waits for the lock.
AudioMixer::AudioMixer() { oneShots_.reserve(16); }

void AudioMixer::SetEngine(int voice, const EngineVoice& v) {
  if (voice < 0 || voice >= kEngineVoices) return;
  std::lock_guard lock(mutex_);
  auto& e = engines_[static_cast<size_t>(voice)];
  e.rpm = std::clamp(v.rpm, 0.0f, 1.0f);
  e.throttle = std::clamp(v.throttle, 0.0f, 1.0f);
  e.volume = std::clamp(v.volume, 0.0f, 1.0f);
}

void AudioMixer::SetScreech(float amount) {
  std::lock_guard lock(mutex_);
  screech_ = std::clamp(amount, 0.0f, 1.0f);
}

void AudioMixer::SetSiren(float volume) {
  std::lock_guard lock(mutex_);
  siren_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::PlayThump(float strength) {
  std::lock_guard lock(mutex_);
  if (oneShots_.size() < 16) oneShots_.push_back({OneShot::Thump, std::clamp(strength, 0.0f, 1.0f), 0});
}

void AudioMixer::PlayCrash(float strength) {
  std::lock_guard lock(mutex_);
  if (oneShots_.size() < 16) oneShots_.push_back({OneShot::Crash, std::clamp(strength, 0.0f, 1.0f), 0});
}

void AudioMixer::PlayBeep(bool high) {
  std::lock_guard lock(mutex_);
  if (oneShots_.size() < 16) oneShots_.push_back({high ? OneShot::BeepHigh : OneShot::BeepLow, 1.0f, 0});
}

void AudioMixer::SetMasterVolume(float v) { master_ = std::clamp(v, 0.0f, 1.0f); }

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  // Oscillator phases and smoothed rpm are left alone, so a voice that returns glides on from its
  // old pitch.
  engines_ = {};
  screech_ = siren_ = 0.0f;
  oneShots_.clear();
}

void AudioMixer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  const float master = muted_ ? 0.0f : master_.load();
  std::lock_guard lock(mutex_);
  const double dt = 1.0 / kSampleRate;
  for (int f = 0; f < frames; ++f) {
    float s = 0.0f;
    if (master > 0.0f) {
      for (size_t i = 0; i < engines_.size(); ++i) {
        const auto& e = engines_[i];
        if (e.volume <= 0.0f) continue;
        // Smooth the pitch so gear-less revving does not click.
        engineRpmSmoothed_[i] += (e.rpm - engineRpmSmoothed_[i]) * 0.0005f;
        // Runs from 38 Hz at rpm 0 to 208 Hz at rpm 1; the smoothing above closes most of a jump
        // within 2000 samples, about 45 ms.
        double freq = 38.0 + 170.0 * engineRpmSmoothed_[i];
        enginePhase_[i] += freq * dt;
        if (enginePhase_[i] > 1e6) enginePhase_[i] -= std::floor(enginePhase_[i]);
        float tone = 0.55f * Saw(enginePhase_[i]) + 0.3f * Square(enginePhase_[i] * 0.5) +
                     0.15f * Saw(enginePhase_[i] * 2.01);
        s += tone * e.volume * (0.35f + 0.65f * e.throttle) * 0.25f;
      }
      if (screech_ > 0.0f) {
        noise_ = noise_ * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 span 0 to just under 2, so the noise lies in [-1, 1).
        float n = static_cast<float>(noise_ >> 8) / 8388608.0f - 1.0f;
        screechPhase_ += 1150.0 * dt;
        s +=
            (0.6f * n * 0.3f + 0.4f * static_cast<float>(std::sin(kTwoPi * screechPhase_))) * screech_ * 0.3f;
      }
      if (siren_ > 0.0f) {
        sirenSweep_ += dt * 0.5;  // two-tone wail, one sweep every 2 s
        double f0 = 650.0 + 350.0 * (0.5 + 0.5 * std::sin(kTwoPi * sirenSweep_));
        // The pitch moves between 650 and 1000 Hz; adding up the phase keeps the wave continuous
        // while it does.
        sirenPhase_ += f0 * dt;
        s += static_cast<float>(std::sin(kTwoPi * sirenPhase_)) * siren_ * 0.2f;
      }
      for (auto& o : oneShots_) {
        double t = o.age * dt;
        switch (o.kind) {
          case OneShot::Thump:
            s += static_cast<float>(std::sin(kTwoPi * 55.0 * t) * std::exp(-t * 18.0)) * o.strength * 0.9f;
            break;
          case OneShot::Crash: {
            // A low thud, a burst of noise dying fast, and two clanging partials of sheet metal.
            noise_ = noise_ * 1664525u + 1013904223u;
            const double n = static_cast<double>(noise_ >> 8) / 8388608.0 - 1.0;
            const double body = std::sin(kTwoPi * 42.0 * t) * std::exp(-t * 10.0);
            const double crunch = n * std::exp(-t * 14.0);
            const double clang = (std::sin(kTwoPi * 311.0 * t) + 0.7 * std::sin(kTwoPi * 467.0 * t + 1.0)) *
                                 std::exp(-t * 7.0);
            s += static_cast<float>(0.9 * body + 0.55 * crunch + 0.18 * clang) * o.strength;
            break;
          }
          case OneShot::BeepLow:
          case OneShot::BeepHigh: {
            double freq = o.kind == OneShot::BeepHigh ? 1320.0 : 660.0;
            double len = o.kind == OneShot::BeepHigh ? 0.45 : 0.18;
            // Rises over 5 ms, holds until len, then fades over 30 ms to avoid clicks: the low
            // beep at 0.195 s is at half level.
            double env = t < 0.005 ? t / 0.005 : (t < len ? 1.0 : std::max(0.0, 1.0 - (t - len) / 0.03));
            s += static_cast<float>(std::sin(kTwoPi * freq * t) * env) * 0.35f;
            break;
          }
        }
        ++o.age;
      }
    }
    float v = Limit(s * master);
    out[2 * f] = v;
    out[2 * f + 1] = v;
  }
  // While silent, the loop above skips the one-shots, so they age by the whole buffer here;
  // otherwise a sound queued under mute would play late after unmuting.
  if (master <= 0.0f)
    for (auto& o : oneShots_) o.age += frames;
  // One second outlasts every kind: the high beep ends at 0.48 s and the crash's slowest part has
  // decayed to about 0.001.
  std::erase_if(oneShots_, [](const OneShot& o) { return o.age > kSampleRate; });
}

}  // namespace gr
