#include "effects/adaptive_color.hpp"

#include <stdexcept>

#include "cars/car_painter.hpp"
#include "localisation/localizer.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {

void AdaptiveColor::Start() {
  SceneObject& element = gameObject();
  SceneObject* parent = element.Parent();
  Color color;
  try {
    // The lookup comes first: without a colour nothing else of the start happens.
    color = CarPainter::GetColorByPartOfString(parent ? parent->Name() : std::string());
  } catch (const std::invalid_argument& e) {
    // Caught here so that one mis-named object does not stop the scene's frame loop.
    Log::Warn("AdaptiveColor on \"" + element.Name() + "\": " + e.what() + " in parent name \"" +
              (parent ? parent->Name() : std::string()) + "\"");
    return;
  }
  if (auto* image = element.GetComponent<Image>()) image->color = color;
  if (auto* label = element.GetComponent<TextLabel>()) label->text = Localizer::GetTranslation(label->text);
}

}  // namespace gr
