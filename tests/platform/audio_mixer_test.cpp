/*
 * Drives the mixer without an audio device, by mixing into a buffer and measuring the loudest
 * sample. Each Mix call also moves the voices on in time, so the order of calls within a test
 * matters.
 */
#include "platform/audio_mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gr {
namespace {

// Everything at once, as loud as the game can ask for.
void Loudest(AudioMixer& m) {
  for (int i = 0; i < AudioMixer::kEngineVoices; ++i) m.SetEngine(i, {1.0f, 1.0f, 1.0f});
  m.SetScreech(1.0f);
  m.SetSiren(1.0f);
  for (int i = 0; i < 16; ++i) m.PlayThump(1.0f);
  m.PlayBeep(true);
  m.SetMasterVolume(1.0f);
}

float Peak(AudioMixer& m, int frames) {
  // Two floats for each frame, one per stereo channel.
  std::vector<float> buf(static_cast<size_t>(frames) * 2);
  m.Mix(buf.data(), frames);
  float peak = 0.0f;
  for (float s : buf) {
    EXPECT_TRUE(std::isfinite(s));
    peak = std::max(peak, std::fabs(s));
  }
  return peak;
}

TEST(AudioMixer, NeverClipsWithEveryVoiceAtFullVolume) {
  AudioMixer m;
  Loudest(m);
  float peak = Peak(m, 4096);
  EXPECT_GT(peak, 0.1f);
  EXPECT_LT(peak, 1.0f);
}

TEST(AudioMixer, MutedIsExactSilenceAndUnmuteResumes) {
  AudioMixer m;
  Loudest(m);
  m.SetMuted(true);
  EXPECT_EQ(Peak(m, 2048), 0.0f);
  m.ToggleMute();
  EXPECT_GT(Peak(m, 2048), 0.0f);
}

TEST(AudioMixer, ZeroMasterVolumeAndStopAllAreSilent) {
  AudioMixer m;
  Loudest(m);
  m.SetMasterVolume(0.0f);
  EXPECT_EQ(Peak(m, 1024), 0.0f);
  // Volume goes back up first, so the silence that follows can only come from StopAll.
  m.SetMasterVolume(1.0f);
  m.StopAll();
  EXPECT_EQ(Peak(m, 1024), 0.0f);
}

TEST(AudioMixer, OneShotsFadeOutWithinASecond) {
  AudioMixer m;
  m.PlayThump(1.0f);
  m.PlayBeep(false);
  EXPECT_GT(Peak(m, 2048), 0.05f);
  // Mixes a full second and drops the result, just to let the thump and beep run out.
  Peak(m, AudioMixer::kSampleRate);
  EXPECT_EQ(Peak(m, 1024), 0.0f);
}

}  // namespace
}  // namespace gr
