#include "menu/menu_manager.hpp"

namespace gr {

// None of these take part in the garage menu; they stay as hooks for scenes that wire them.
void MenuManager::Start() {}
void MenuManager::BackButton() {}
void MenuManager::CustomizeButton() {}
void MenuManager::TirePanelButton() {}
void MenuManager::PaintPanelButton() {}
void MenuManager::SusPanelButton() {}
void MenuManager::Options() {}
void MenuManager::LevelSelect() {}
void MenuManager::Multiplayer() {}
void MenuManager::Singleplayer() {}
void MenuManager::LevelLoad(const std::string& lvl) { (void)lvl; }

}  // namespace gr
