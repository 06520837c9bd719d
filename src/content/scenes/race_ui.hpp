// The screen of a track scene: the heads-up display, the driving and pause buttons, the respawn
// button, the pause menu and the results panel with its table — all under one Canvas whose object
// carries the Localizer, so every label below it shows in the device's language.
#pragma once

#include <string>

#include "platform/scene.hpp"

namespace gr {

class RaceHud;

struct RaceUi {
  SceneObject* canvas = nullptr;
  SceneObject* speedometer = nullptr;  // the needle, turned under its dial
  SceneObject* speedText = nullptr;
  SceneObject* lapPositionText = nullptr;
  SceneObject* buttonPause = nullptr;
  SceneObject* buttonResume = nullptr;
  SceneObject* buttonExit = nullptr;
  SceneObject* buttonOk = nullptr;
  SceneObject* menuPanel = nullptr;
  SceneObject* raceResults = nullptr;
  SceneObject* simpleViewController = nullptr;
  SceneObject* accelButton = nullptr;
  SceneObject* brakeButton = nullptr;
  SceneObject* leftButton = nullptr;
  SceneObject* rightButton = nullptr;
  SceneObject* respawnButton = nullptr;
  SceneObject* buttonRestart = nullptr;         // in the pause menu
  SceneObject* buttonRestartResults = nullptr;  // on the results panel, beside OK
  SceneObject* lapTimerText = nullptr;
  SceneObject* bestTimeText = nullptr;
  SceneObject* estimateFootnote = nullptr;
  SceneObject* minimap = nullptr;
  SceneObject* pursuitWarning = nullptr;  // "Police on your tail!", top centre
  RaceHud* hud = nullptr;                 // lap timer, best time, footnote, minimap, restart
};

class RaceManager;

/// Points the screen's HUD additions at the race controller they read.
void WireRaceExtras(const RaceUi& ui, RaceManager& race);

/// Builds the race screen in `scene`; `title` is the track's label (a dictionary key). The pause
/// menu and the results panel start hidden.
RaceUi BuildRaceUi(Scene& scene, const std::string& title);

/// The countdown's floating text: an object with a WorldTextLabel.
Template MakeRaceTextTemplate();

/// A results row: a UiRect 44 pixels high with a VisibleCounterCell and its two labels.
Template MakeResultRowTemplate();

}  // namespace gr
