/*
 * Checks how English texts are turned into Russian ones, first by direct lookups against a table
 * of pairs, then on label components in a running scene. The dictionary and the current language
 * are static and outlive an engine, so the tests clear them before use and again at the end. The
 * scene tests register a builder, load the scene, run one frame and then read the labels through
 * pointers the builder left in a struct.
 */
#include "localisation/localizer.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// Puts the shared state back to no dictionary and no language. A dictionary left by an earlier
// test would break the check that lookups work before one exists.
void ResetLocalizer() {
  Localizer::dictionary.reset();
  Localizer::currentLanguage.reset();
}

// English keys with the Russian text expected for each. The table holds 32 of the dictionary's 45
// entries; the other 13 are checked for their form alone.
const std::pair<const char*, const char*> kEntries[] = {
    {"Select your car", "Выберите авто"},
    {"Select location", "Выберите трассу"},
    {"Home place", "Родные просторы"},
    {"Wild desert", "Широкие степи"},
    {"High mountain", "Высокие горы"},
    {"Snow hills", "Снежные холмы"},
    {"Amazing field", "Поле чудес"},
    {"Plato", "Плато"},
    {"Nice place", "Знакомые края"},
    {"Distant town", "Далекий город"},
    {"Pursuit", "Полиция"},
    {"Resume", "Назад"},
    {"Lap", "Круг"},
    {"Position", "Место"},
    {"Pause menu", "Пауза"},
    {"Results", "Итоги гонки"},
    {"Exit", "Выход"},
    {"KPH", "Км/ч"},
    {"Car color", "Цвет"},
    {"Laps count", "Число кругов"},
    {"Racers count", "Число соперников"},
    {"Your name", "Ваше имя"},
    {"Red", "Красный"},
    {"Blue", "Синий"},
    {"Magenta", "Фиолетовый"},
    {"White", "Белый"},
    {"Black", "Черный"},
    {"Green", "Зеленый"},
    {"Loading...", "Загрузка..."},
    {"VAZ-2121 Niva", "ВАЗ-2121 «Нива»"},
    {"UAZ-469", "УАЗ-469"},
    {"Police on your tail!", "Полиция на хвосте!"},
};

TEST(Translation, DictionaryInBothLanguages) {
  ResetLocalizer();
  Localizer::InitializeDictionary();
  // The 29 texts of the game's scenes, the 8 of the lap timer, records, restart and touch layout,
  // the 5 names of the cars in the showroom, the privacy-policy button's and the colour picker's,
  // and the chased player's warning.
  ASSERT_EQ(Localizer::dictionary->size(), 45u);
  // An entry carries one translation, the Russian one. English has no entry of its own, because
  // the key is the English text.
  for (const auto& [key, list] : *Localizer::dictionary) {
    ASSERT_EQ(list.size(), 1u) << key;
    EXPECT_EQ(list[0].Language, "ru");
  }
  Localizer::currentLanguage = "ru";
  for (const auto& [en, ru] : kEntries) EXPECT_EQ(Localizer::GetTranslation(en), ru) << en;
  Localizer::currentLanguage = "en";
  for (const auto& [en, ru] : kEntries) EXPECT_EQ(Localizer::GetTranslation(en), en) << en;
  ResetLocalizer();
}

TEST(Translation, MissesComeBackUnchanged) {
  ResetLocalizer();
  Localizer::currentLanguage = "ru";
  EXPECT_EQ(Localizer::GetTranslation("Lap"), "Lap");  // no dictionary yet, even on a Russian device
  Localizer::InitializeDictionary();
  // Keys match exactly: a change of case, a space at either end or markup around the word makes a
  // miss. A text that is already Russian is a miss too, so translating twice does no harm.
  for (const char* text : {"lap", "Lap ", " Lap", "Go!", "Круг", "", "<b>Lap</b>"})
    EXPECT_EQ(Localizer::GetTranslation(text), text) << text;
  // The optional overload keeps "no text" apart from an empty text: nullopt stays nullopt, while a
  // held string is looked up as usual.
  EXPECT_EQ(Localizer::GetTranslation(std::optional<std::string>()), std::nullopt);
  EXPECT_EQ(Localizer::GetTranslation(std::optional<std::string>("Exit")), "Выход");
  Localizer::currentLanguage = "en";
  EXPECT_EQ(Localizer::GetTranslation("Go!"), "Go!");
  // An entry with an empty text falls back to the key.
  auto dict = std::make_shared<std::map<std::string, std::vector<Translation>>>();
  (*dict)["Lap"].emplace_back("ru", "");
  Localizer::dictionary = dict;
  Localizer::currentLanguage = "ru";
  EXPECT_EQ(Localizer::GetTranslation("Lap"), "Lap");
  ResetLocalizer();
}

class SceneLocalisation : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLocalizer();
    // The log is shared between tests too, and a Russian line left in it would fail the test for
    // other devices.
    Log::Clear();
  }
  void TearDown() override { ResetLocalizer(); }

  static EngineOptions Options(SystemLanguage language) {
    EngineOptions o;
    o.settingsPath = ":memory:";
    o.language = language;
    return o;
  }
  // A Localizer with a labelled tree below it: a hidden panel, five levels, mixed labels.
  struct Labels {
    TextLabel* own = nullptr;
    TextLabel* hidden = nullptr;
    RichTextLabel* deepRich = nullptr;
    TextLabel* deepText = nullptr;
    WorldTextLabel* world = nullptr;
    TextLabel* markup = nullptr;
    TextLabel* outside = nullptr;
  };
  // Fills the struct while the scene is being built, so the pointers hold for as long as that
  // scene does. Two labels are there to stay untranslated by position: one on the Localizer's own
  // object and one on an object outside its tree.
  static void Build(Scene& s, Labels& l, int localizers = 1) {
    SceneObject* root = s.CreateObject("Root");
    l.own = root->AddComponent<TextLabel>("Exit");
    for (int i = 0; i < localizers; ++i) root->AddComponent<Localizer>();
    SceneObject* panel = s.CreateObject("PausePanel", root);
    // The panel is switched off before the title is made below it, to show that inactive objects
    // are translated as well.
    panel->SetActive(false);
    l.hidden = s.CreateObject("Title", panel)->AddComponent<TextLabel>("Pause menu");
    SceneObject* o = root;
    // Each new object becomes the parent of the next, so the last two labels hang five levels
    // down.
    for (int depth = 1; depth <= 5; ++depth) o = s.CreateObject("Level" + std::to_string(depth), o);
    l.deepRich = o->AddComponent<RichTextLabel>("Results");
    l.deepText = o->AddComponent<TextLabel>("Resume");
    l.world = s.CreateObject("Sign", root)->AddComponent<WorldTextLabel>("Home place");
    l.markup = s.CreateObject("Bold", root)->AddComponent<TextLabel>("<b>Exit</b>");
    l.outside = s.CreateObject("Other")->AddComponent<TextLabel>("Exit");
  }
};

TEST_F(SceneLocalisation, RussianDeviceTranslatesTheTreeOnce) {
  // With two Localizers on the root, the second finds "Пауза" where "Pause menu" was; that is no
  // key, so the text stays.
  for (int localizers : {1, 2}) {  // a second pass over the same labels changes nothing
    ResetLocalizer();
    Engine engine(Options(SystemLanguage::Russian));
    Labels l;
    engine.RegisterScene("S", [&](Scene& s) { Build(s, l, localizers); });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(Log::Contains("This system is in Russian."));
    EXPECT_EQ(Localizer::currentLanguage, "ru");
    EXPECT_EQ(l.own->text, "Exit");  // the Localizer's own object is not translated
    EXPECT_EQ(l.hidden->text, "Пауза");
    EXPECT_EQ(l.deepRich->text, "Итоги гонки");
    EXPECT_EQ(l.deepText->text, "Назад");
    EXPECT_EQ(l.world->text, "Родные просторы");
    // The whole label text is the key, so "<b>Exit</b>" is a miss although "Exit" has an entry.
    EXPECT_EQ(l.markup->text, "<b>Exit</b>");
    EXPECT_EQ(l.outside->text, "Exit");
  }
}

TEST_F(SceneLocalisation, OtherDevicesKeepEnglish) {
  for (SystemLanguage lang : {SystemLanguage::English, SystemLanguage::Other}) {
    ResetLocalizer();
    Log::Clear();
    Engine engine(Options(lang));
    Labels l;
    engine.RegisterScene("S", [&](Scene& s) { Build(s, l); });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    engine.Frame(1.0 / 60.0);
    EXPECT_FALSE(Log::Contains("This system is in Russian."));
    EXPECT_EQ(Localizer::currentLanguage, "en");
    // The dictionary is built on English devices too; the labels stay English because of the
    // language, not for want of entries.
    ASSERT_TRUE(Localizer::dictionary);
    EXPECT_EQ(l.hidden->text, "Pause menu");
    EXPECT_EQ(l.deepRich->text, "Results");
    EXPECT_EQ(l.world->text, "Home place");
  }
}

}  // namespace
}  // namespace gr
