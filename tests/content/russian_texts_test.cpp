// Every text a scene shows on a Russian device is in Russian, but for the few that are the same in
// both languages (the game's name, "OK", "Go!", numbers and the player's own name).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

bool HasLatinLetters(const std::string& text) {
  for (char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// Texts of every label, rich label, world label and toggle of the scene, active or not.
std::vector<std::string> SceneTexts(Scene& scene) {
  std::vector<std::string> texts;
  for (SceneObject* o : scene.AllObjects()) {
    if (auto* l = o->GetComponent<TextLabel>()) texts.push_back(l->text);
    if (auto* l = o->GetComponent<RichTextLabel>()) texts.push_back(l->text);
    if (auto* l = o->GetComponent<WorldTextLabel>()) texts.push_back(l->text);
    if (auto* t = o->GetComponent<Toggle>()) texts.push_back(t->label);
  }
  return texts;
}

TEST(RussianTexts, EveryShownTextOfEveryKindOfSceneIsTranslated) {
  // The game's name, the cars' model numbers and the showcase panel's own captions stay as they are.
  const std::set<std::string> same = {"Garage Racer",
                                      "OK",
                                      "Go!",
                                      "Player",
                                      "Prev",
                                      "Next",
                                      "Toogle buttons",
                                      "2107 · 21099 · 2108 · Niva · 469"};
  for (const char* name : {"SceneMainMenu", "SceneShowcase", "SceneDesert"}) {
    SCOPED_TRACE(name);
    RaceManager::ResetStaticPart();
    EngineOptions options;
    options.headless = true;
    options.settingsPath = ":memory:";
    options.language = SystemLanguage::Russian;
    Engine engine(options);
    RegisterContent(engine);
    ASSERT_TRUE(engine.LoadSceneNow(name));
    engine.RunFrames(3);
    for (const std::string& text : SceneTexts(*engine.CurrentScene()))
      if (HasLatinLetters(text) && !same.count(text)) ADD_FAILURE() << "left in English: \"" << text << "\"";
  }
  RaceManager::ResetStaticPart();
  Localizer::dictionary.reset();
  Localizer::currentLanguage.reset();
}

}  // namespace
}  // namespace gr
