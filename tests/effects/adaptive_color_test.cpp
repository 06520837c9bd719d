/*
 * Builds a small scene in which one element has an image, a label and the component under test,
 * and checks how the parent's name decides the image's colour and the label's text. Build loads
 * the scene and runs one frame, in which the component acts, and the tests then read the results.
 * The language and dictionary are static, so the fixture sets Russian before each test and puts
 * the old values back afterwards.
 */
#include "effects/adaptive_color.hpp"

#include <gtest/gtest.h>

#include "localisation/localizer.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

class AdaptiveColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage = Localizer::currentLanguage;
    savedDictionary = Localizer::dictionary;
    Localizer::currentLanguage = "ru";
    // Comes after the language is set, so that the dictionary is made for Russian.
    Localizer::InitializeDictionary();
  }
  void TearDown() override {
    Localizer::currentLanguage = savedLanguage;
    Localizer::dictionary = savedDictionary;
  }
  /// A label "Red" with an image, under a parent of that name (a root when the name is empty).
  void Build(const std::string& parentName) {
    // Each call registers the scene again under the same name, and loading it points element,
    // image and label at the new objects.
    engine.RegisterScene("S", [&](Scene& s) {
      SceneObject* parent = parentName.empty() ? nullptr : s.CreateObject(parentName);
      element = s.CreateObject("Text", parent);
      image = element->AddComponent<Image>();
      label = element->AddComponent<TextLabel>("Red");
      element->AddComponent<AdaptiveColor>();
    });
    engine.LoadSceneNow("S");
    engine.RunFrames(1);
  }

  std::optional<std::string> savedLanguage;
  decltype(Localizer::dictionary) savedDictionary;
  Engine engine;
  SceneObject* element = nullptr;
  Image* image = nullptr;
  TextLabel* label = nullptr;
};

TEST_F(AdaptiveColorTest, ColoursByTheFirstColourOfTheTableInTheParentName) {
  const struct {
    const char* parent;
    Color color;
  } cases[] = {
      {"LabelBlue", {0, 0, 1, 1}},
      {"BlueRedLabel", {1, 0, 0, 1}},  // red comes first in the table, whatever the name's order
      {"GreenMagenta", {1, 0, 1, 1}},
      {"BlackWhite", {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    Build(c.parent);
    EXPECT_EQ(image->color, c.color) << c.parent;
    EXPECT_EQ(label->text, "Красный") << c.parent;
  }
}

TEST_F(AdaptiveColorTest, ParentWithoutAColourNameLeavesColourAndTextAlone) {
  // The match is case sensitive, so Labelblue holds no colour name. The empty name gives an
  // element without a parent.
  for (const char* parent : {"Labelblue", "Label", ""}) {
    // Emptied before each build, so that exactly one warning can be expected from it.
    Log::Clear();
    Build(parent);
    EXPECT_EQ(image->color, (Color{1, 1, 1, 1})) << parent;
    EXPECT_EQ(label->text, "Red") << parent;
    ASSERT_EQ(Log::Lines().size(), 1u) << parent;
    EXPECT_NE(Log::Lines()[0].find("Wrong color name"), std::string::npos);
    engine.RunFrames(2);  // the scene runs on
  }
}

TEST_F(AdaptiveColorTest, ActsOnlyWhenItStarts) {
  Build("LabelBlue");
  element->Parent()->SetName("LabelGreen");
  label->text = "Blue";
  engine.RunFrames(3);
  EXPECT_EQ(image->color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(label->text, "Blue");
}

}  // namespace
}  // namespace gr
