// Hooks the synthesised sound into an engine: a mixer as an engine service, the SDL device in
// windowed runs (headless there is no mixer at all, so sound costs nothing), the M key to mute,
// and silence on every scene change.
#pragma once

namespace gr {

class Engine;

/// Creates the mixer and opens the audio device; does nothing headless. Master volume from the
/// settings key "MasterVolume" (0..100, default 80).
void AttachAudio(Engine& engine);

}  // namespace gr
