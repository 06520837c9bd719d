// Stored menu choices that no menu wrote: out of range, negative, enormous, not numbers, not
// UTF-8, for every key. The garage menu of the game's own content starts, every dropdown selects
// one of its options, the name and pursuit read as the rules say, and a race started from there
// gets settings the menu offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "menu/menu_script.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/widgets.hpp"
#include "race/race_manager.hpp"

namespace gr {
namespace {

size_t CodePoints(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Among them a full-width digit three (U+FF13), bytes that are no UTF-8, and a cut sequence.
const std::vector<std::string> kBadValues = {"-1",
                                             "-2147483648",
                                             "2147483647",
                                             "2147483648",
                                             "99999999999999999999999",
                                             "abc",
                                             " 3",
                                             "3 ",
                                             "+3",
                                             "0x10",
                                             "1e3",
                                             "1.5",
                                             "NaN",
                                             "\xef\xbc\x93",
                                             "\xff\xfe",
                                             "\xc3\x28",
                                             "3\xc3",
                                             "True",
                                             "true",
                                             "'; DROP TABLE settings; --",
                                             "{0}",
                                             "%s%n",
                                             std::string(100000, '7'),
                                             std::string(5000, '\xe2')};

const char* const kKeys[] = {"CarColorIndex", "LapsCountIndex", "RacersCountIndex", "PlayerName",
                             "IsPursuitOn"};

template <class T>
T* WidgetOf(const Ref<SceneObject>& o) {
  return o ? o->GetComponent<T>() : nullptr;
}

bool Within(const Dropdown* d) {
  return d && d->Value() >= 0 && static_cast<size_t>(d->Value()) < d->options.size();
}

std::vector<int> OptionNumbers(const Dropdown* d) {
  std::vector<int> out;
  for (auto& o : d->options)
    if (auto v = MenuScript::ParseDecimal(o)) out.push_back(*v);
  return out;
}

class StoredMenuValues : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::Clear();
    RaceManager::ResetStaticPart();
  }
  void TearDown() override {
    engine.reset();
    RaceManager::ResetStaticPart();
  }

  // A fresh game whose store holds `value` under `key`, in the garage menu after its start-up.
  MenuScript* StartMenu(const std::string& key, const std::string& value) {
    EngineOptions o;
    o.headless = true;
    o.settingsPath = ":memory:";
    engine = std::make_unique<Engine>(o);
    RegisterContent(*engine);
    if (!engine->HasScene("SceneMainMenu")) return nullptr;
    engine->Settings().Set(key, value);
    engine->LoadSceneNow("SceneMainMenu");
    engine->RunFrames(3);
    for (SceneObject* obj : engine->CurrentScene()->AllObjects())
      if (auto* m = obj->GetComponent<MenuScript>()) return m;
    return nullptr;
  }

  std::unique_ptr<Engine> engine;
};

TEST_F(StoredMenuValues, MenuStartsWithSelectionsWithinItsOptions) {
  for (const char* key : kKeys) {
    for (const std::string& value : kBadValues) {
      SCOPED_TRACE(std::string(key) + " = \"" + value.substr(0, 40) + "\"");
      MenuScript* menu = StartMenu(key, value);
      if (!engine->HasScene("SceneMainMenu")) GTEST_SKIP() << "the content has no garage menu yet";
      ASSERT_NE(menu, nullptr);
      auto* colors = WidgetOf<Dropdown>(menu->ColorDropDown);
      auto* laps = WidgetOf<Dropdown>(menu->LapCountDropDown);
      auto* racers = WidgetOf<Dropdown>(menu->RacersCountDropDown);
      EXPECT_TRUE(Within(colors) && Within(laps) && Within(racers));

      auto* name = WidgetOf<TextInput>(menu->PlayerNameText);
      ASSERT_NE(name, nullptr);
      if (std::string(key) == "PlayerName") {
        // The input shows the stored name, cut to its limit but never longer, and the race gets
        // the same.
        EXPECT_EQ(value.compare(0, name->Text().size(), name->Text()), 0);
        EXPECT_LE(CodePoints(name->Text()), std::max<size_t>(name->characterLimit, 1));
        EXPECT_EQ(RaceManager::PlayerName, std::optional<std::string>(name->Text()));
      } else {
        EXPECT_EQ(name->Text(), "Player");
      }
      auto* pursuit = WidgetOf<Toggle>(menu->PursuitToggle);
      ASSERT_NE(pursuit, nullptr);
      const bool on = std::string(key) != "IsPursuitOn" || value == "True";
      EXPECT_EQ(pursuit->IsOn(), on);
      EXPECT_EQ(engine->Settings().Get("IsPursuitOn"), on ? "True" : "False");

      // A race started from here gets what the dropdowns offer (the menu is gone once it starts).
      const auto lapOptions = OptionNumbers(laps), racerOptions = OptionNumbers(racers);
      auto* ok = WidgetOf<Button>(menu->ButtonOk);
      ASSERT_NE(ok, nullptr);
      ok->Click();
      ok->Click();
      engine->RunFrames(2);
      EXPECT_NE(std::find(lapOptions.begin(), lapOptions.end(), RaceManager::LapCount), lapOptions.end())
          << RaceManager::LapCount;
      EXPECT_NE(std::find(racerOptions.begin(), racerOptions.end(), RaceManager::RacersCount),
                racerOptions.end())
          << RaceManager::RacersCount;
      EXPECT_TRUE(RaceManager::PlayerCarColor.has_value());
      ASSERT_TRUE(RaceManager::RaceManagerObject) << "no race started from the menu";
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace gr
