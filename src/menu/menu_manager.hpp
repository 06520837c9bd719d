// MenuManager: a second menu component of panels and menus that takes no part in the garage
// menu's flow; every operation does nothing.
#pragma once

#include <string>

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;

enum class Menus : int {
  MainMenu = 0,
  CustomizeSelection = 1,
  TireCustom = 2,
  PaintCustom = 3,
  SusCustom = 4,
  Options = 5,
  LevelSelect = 6,
  NetworkSingle = 7,
  Network_ = 8,
  Modes = 9,
  Mode = 10,
};

/// The panels the menus would show and hide.
struct UIElements {
  Ref<SceneObject> back;
  Ref<SceneObject> bottomBar;
  Ref<SceneObject> arrowRight;
  Ref<SceneObject> arrowLeft;
  Ref<SceneObject> tirePanel;
  Ref<SceneObject> paintPanel;
  Ref<SceneObject> susPanel;
  Ref<SceneObject> customTypes;
  Ref<SceneObject> options;
  Ref<SceneObject> levelSelect;
  Ref<SceneObject> networkSingle;
  Ref<SceneObject> network;
  Ref<SceneObject> modes;
  Ref<SceneObject> mode;
};

class MenuManager : public Component {
 public:
  Menus currentMenu = Menus::MainMenu;
  UIElements uiElements;
  std::string levelName;

  void Start() override;
  void BackButton();
  void CustomizeButton();
  void TirePanelButton();
  void PaintPanelButton();
  void SusPanelButton();
  void Options();
  void LevelSelect();
  void Multiplayer();
  void Singleplayer();
  void LevelLoad(const std::string& lvl);
};

}  // namespace gr
