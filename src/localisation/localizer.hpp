// Localizer: the English-to-Russian dictionary and its lookup (static), and the component that
// chooses the language and translates every label below its object when it starts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace gr {

class SceneObject;

struct Translation {
  Translation(std::string language, std::string text)
      : Language(std::move(language)), Text(std::move(text)) {}
  std::string Language;
  std::string Text;
};

class Localizer : public Component {
 public:
  /// The text to show for the English `text` in the current language; absent gives absent.
  static std::optional<std::string> GetTranslation(const std::optional<std::string>& text);
  /// Convenience for present texts.
  static std::string GetTranslation(const std::string& text);
  static std::string GetTranslation(const char* text) { return GetTranslation(std::string(text)); }
  /// Replaces the dictionary with a new one of the game's entries.
  static void InitializeDictionary();
  /// "ru" or "en"; absent until the first Localizer has started.
  static inline std::optional<std::string> currentLanguage;
  static inline std::shared_ptr<const std::map<std::string, std::vector<Translation>>> dictionary;

  void Start() override;
  /// Translates the labels of every object below `parent`, at any depth.
  void LocalizeRecursively(SceneObject& parent);
};

}  // namespace gr
