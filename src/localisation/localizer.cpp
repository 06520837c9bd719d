/*
 * Turns English interface texts into the current language, using the English text itself as the
 * key, and rewrites the labels of a scene when the component starts. Start picks the language,
 * builds the dictionary and then walks the objects below its own, translating through the same
 * static lookup that other code calls. That order matters, because a lookup made without a
 * language or a dictionary hands the English text back unchanged. Both are static and so shared by
 * all callers.
 */
#include "localisation/localizer.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

std::optional<std::string> Localizer::GetTranslation(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return GetTranslation(*text);
}

// Falls back to the English text when the dictionary, the key or a translation for the current
// language is missing. The entries built below carry only "ru", so with "ru" the text "Lap" gives
// "Круг", while with "en" the loop matches nothing and "Lap" comes back.
std::string Localizer::GetTranslation(const std::string& text) {
  // One load of the shared pointer: a rebuild in between cannot pull the map away.
  auto dict = dictionary;
  if (!dict) return text;
  auto it = dict->find(text);
  if (it == dict->end()) return text;
  for (const Translation& t : it->second) {
    if (currentLanguage && t.Language == *currentLanguage) {
      if (!t.Text.empty()) return t.Text;
      // The first entry for the language decides; an empty one ends the search and yields the
      // English text.
      break;
    }
  }
  return text;
}

void Localizer::InitializeDictionary() {
  static const std::pair<const char*, const char*> entries[] = {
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
      // The cars' names in the showroom.
      {"VAZ-2107", "ВАЗ-2107"},
      {"VAZ-21099", "ВАЗ-21099"},
      {"VAZ-2121 Niva", "ВАЗ-2121 «Нива»"},
      {"VAZ-2108", "ВАЗ-2108"},
      {"UAZ-469", "УАЗ-469"},
      // Texts of the lap timer, best times, restart, estimate footnote and touch layout.
      {"Lap time", "Время круга"},
      {"Best lap", "Лучший круг"},
      {"Best time", "Рекорд"},
      {"New best!", "Новый рекорд!"},
      {"Restart", "Заново"},
      {"* still racing: time estimated", "* ещё в гонке: время примерное"},
      {"Swap sides", "Поменять стороны"},
      {"Auto accelerate", "Автогаз"},
      // The garage's privacy-policy button and the showcase's colour picker.
      {"Privacy policy", "Политика конфиденциальности"},
      {"Pick a colour", "Выберите цвет"},
      // The warning of a player the police chase.
      {"Police on your tail!", "Полиция на хвосте!"},
  };
  // Filled aside and published only when complete, so a lookup sees the old map or the new one,
  // not a half-filled one.
  auto dict = std::make_shared<std::map<std::string, std::vector<Translation>>>();
  for (const auto& [key, ru] : entries) (*dict)[key].emplace_back("ru", ru);
  dictionary = std::move(dict);
}

void Localizer::Start() {
  if (GetEngine().Language() == SystemLanguage::Russian) {
    Log::Write("This system is in Russian.");
    currentLanguage = "ru";
  } else {
    currentLanguage = "en";
  }
  InitializeDictionary();
  LocalizeRecursively(gameObject());
}

void Localizer::LocalizeRecursively(SceneObject& parent) {
  for (SceneObject* child : parent.Children()) {
    // A child that is no longer alive is skipped together with everything below it.
    if (!child->Alive()) continue;
    if (auto* rich = child->GetComponent<RichTextLabel>()) rich->text = GetTranslation(rich->text);
    if (auto* world = child->GetComponent<WorldTextLabel>()) world->text = GetTranslation(world->text);
    if (auto* plain = child->GetComponent<TextLabel>()) plain->text = GetTranslation(plain->text);
    LocalizeRecursively(*child);
  }
}

}  // namespace gr
