/*
 * Sets up the mixer and its output device as engine services, then adds a frame listener that
 * handles the mute key and scene changes.
 */
#include "platform/audio/audio_service.hpp"

#include <charconv>
#include <memory>
#include <string>

#include "platform/audio/audio_device.hpp"
#include "platform/audio_mixer.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"

namespace gr {

void AttachAudio(Engine& engine) {
  if (engine.Headless() || engine.Service<AudioMixer>()) return;
  auto mixer = std::make_shared<AudioMixer>();
  std::string stored = engine.Settings().Get("MasterVolume");
  int volume = 80;
  if (!stored.empty()) {
    int v = 0;
    auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), v);
    // The whole text must be a number in range: "55" gives 0.55, while "55%" or "120" keeps 80.
    if (ec == std::errc() && end == stored.data() + stored.size() && v >= 0 && v <= 100) volume = v;
  }
  // Set before the device exists, because its constructor starts playback and the first buffer
  // would otherwise use the mixer's default volume.
  mixer->SetMasterVolume(static_cast<float>(volume) / 100.0f);
  auto device = std::make_shared<AudioDevice>(*mixer);
  engine.SetService(mixer);
  engine.SetService(device);
  engine.AddFrameListener(
      [m = mixer.get(), lastScene = static_cast<const Scene*>(nullptr)](Engine& e, double) mutable {
        if (e.Input().Pressed(Key::M)) m->ToggleMute();
        if (e.CurrentScene() != lastScene) {
          lastScene = e.CurrentScene();
          m->StopAll();
        }
      });
}

}  // namespace gr
