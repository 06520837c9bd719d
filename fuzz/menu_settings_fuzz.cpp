// Fuzzes the stored menu choices as the garage menu reads them at start-up: the five keys get
// arbitrary bytes (out of range, negative, enormous, not numbers, not UTF-8). The menu must start,
// every dropdown must select one of its options, the name must be the stored one as the field
// keeps it (its first 32 characters; "Player" when there is none), the same in the field and the
// race, and pursuit must be on exactly for "True" (or nothing) and be stored back as "True" or
// "False".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "localisation/localizer.hpp"
#include "menu/menu_script.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace {

using namespace gr;

const char* const kKeys[] = {"CarColorIndex", "LapsCountIndex", "RacersCountIndex", "PlayerName",
                             "IsPursuitOn"};

// Splits the input at 0xff bytes into up to five values; a missing value stays absent.
std::vector<std::optional<std::string>> Values(const uint8_t* data, size_t size) {
  std::vector<std::optional<std::string>> out(5);
  size_t k = 0;
  std::string current;
  bool any = false;
  for (size_t i = 0; i < size && k < 5; ++i) {
    if (data[i] == 0xff) {
      out[k++] = current;
      current.clear();
      any = false;
      continue;
    }
    current.push_back(static_cast<char>(data[i]));
    any = true;
  }
  if (k < 5 && any) out[k] = current;
  return out;
}

struct Menu {
  MenuScript* script = nullptr;
  Dropdown *colors = nullptr, *laps = nullptr, *racers = nullptr;
  TextInput* name = nullptr;
  Toggle* pursuit = nullptr;
};

void BuildMenu(Scene& s, Menu& m) {
  m.script = s.CreateObject("Menu")->AddComponent<MenuScript>();
  MenuScript& menu = *m.script;
  auto dropdown = [&](const char* name, std::vector<std::string> options, Dropdown*& out) {
    SceneObject* o = s.CreateObject(name);
    out = o->AddComponent<Dropdown>();
    out->options = std::move(options);
    SceneObject* caption = s.CreateObject("Label", o);
    caption->AddComponent<TextLabel>();
    out->caption = caption;
    return o;
  };
  menu.ColorDropDown =
      dropdown("ColorDropdown", {"Red", "Blue", "Magenta", "White", "Black", "Green"}, m.colors);
  menu.LapCountDropDown = dropdown("LapCountDropdown", {"1", "2", "3", "5"}, m.laps);
  menu.RacersCountDropDown = dropdown("RacersCountDropdown", {"1", "2", "4", "8", "12"}, m.racers);
  menu.PlayerNameText = s.CreateObject("PlayerName");
  m.name = menu.PlayerNameText->AddComponent<TextInput>();
  menu.PursuitToggle = s.CreateObject("PursuitToggle");
  m.pursuit = menu.PursuitToggle->AddComponent<Toggle>();
  menu.CarCameraRig = s.CreateObject("CarCameraRig");
  menu.CarCameraRig->AddComponent<FollowCamera>();
  Ref<SceneObject>* tracks[] = {&menu.Track1, &menu.Track2, &menu.Track3, &menu.Track4,
                                &menu.Track5, &menu.Track6, &menu.Track7, &menu.Track8};
  for (auto* t : tracks) *t = s.CreateObject("Track");
  for (auto* car : {&menu.Vaz2107, &menu.Vaz21021, &menu.Vaz21099, &menu.Vaz2108, &menu.Uaz469}) {
    *car = s.CreateObject("Showcase");
    s.CreateObject("ShowroomCar", car->Get());
  }
  for (const char* b : {"Next", "Prev", "Ok", "Exit"}) s.CreateObject(b)->AddComponent<Button>();
}

bool Within(const Dropdown& d) { return d.Value() >= 0 && static_cast<size_t>(d.Value()) < d.options.size(); }

// The first `limit` characters of UTF-8 text (a character: a byte that does not continue one), as
// the name field keeps of a longer stored name.
std::string FirstCharacters(const std::string& text, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == limit)
      return text.substr(0, i);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    for (const char* n : {"Red", "Blue", "Magenta", "White", "Black", "Green"})
      Resources::RegisterMaterial(std::string("Material") + n,
                                  MakeMaterial(std::string("Material") + n, {1, 1, 1, 1}));
    return true;
  }();
  (void)once;

  // The log would grow by every run; libFuzzer then takes each run for a leak and scans for it.
  gr::Log::Clear();
  const auto values = Values(data, size);
  // The parse the menu uses agrees with a plain reading of the text.
  for (size_t i = 0; i < 3; ++i) {
    if (!values[i]) continue;
    auto parsed = MenuScript::ParseDecimal(*values[i]);
    if (parsed && std::to_string(*parsed) != *values[i]) {
      // Only a leading zero or "-0" may read differently from its number.
      const std::string& t = *values[i];
      if (t.find_first_not_of("-0123456789") != std::string::npos) std::abort();
    }
  }

  EngineOptions options;
  options.settingsPath = ":memory:";
  Engine engine(options);
  for (size_t i = 0; i < 5; ++i)
    if (values[i]) engine.Settings().Set(kKeys[i], *values[i]);
  RaceManager::PlayerName.reset();
  Menu m;
  engine.RegisterScene("Menu", [&m](Scene& s) { BuildMenu(s, m); });
  engine.LoadSceneNow("Menu");
  engine.RunFrames(2);

  if (!Within(*m.colors) || !Within(*m.laps) || !Within(*m.racers)) std::abort();
  const std::string stored = values[3].value_or("");
  const std::string shown = FirstCharacters(stored, m.name->characterLimit);
  if (RaceManager::PlayerName != (stored.empty() ? std::string("Player") : shown)) std::abort();
  if (m.name->Text() != RaceManager::PlayerName) std::abort();
  const std::string pursuitText = values[4].value_or("");
  const bool on = pursuitText.empty() || pursuitText == "True";
  if (m.pursuit->IsOn() != on || RaceManager::IsPursuitOn != on) std::abort();
  if (engine.Settings().Get("IsPursuitOn") != (on ? "True" : "False")) std::abort();
  return 0;
}
