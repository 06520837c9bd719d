// CarPainter: the colour table, its lookups, and the per-model rules that repaint a car's body.
//
// A car is painted two levels down: its direct children named as the model's root, and the
// direct children of those roots named in the model's rules. Only the listed material slots
// change. A named part without a MeshRenderer, or a listed slot the part does not have, is
// skipped quietly: a car built otherwise keeps its own materials rather than failing a race.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "platform/material.hpp"
#include "platform/math.hpp"

namespace gr {

class SceneObject;

/// One rule of a model's rule set: a body part and the material slots that take the colour.
struct PaintRule {
  std::string PartName;
  std::vector<int32_t> Slots;
};

class CarPainter {
 public:
  /// Repaints `car` of `model` in `color` by that model's rules. Throws std::out_of_range for a
  /// colour outside the table; an unknown model paints nothing.
  static void Paint(CarModel model, SceneObject& car, CarColor color);
  /// The colour whose name is exactly `name`; throws std::out_of_range otherwise.
  static CarColor GetCarColorByColorName(std::string_view name);
  /// The colour value whose name is exactly `name`; throws std::out_of_range otherwise.
  static Color GetColorByColorName(std::string_view name);
  /// The colour value of the first colour name, in table order, that `str` contains;
  /// throws std::invalid_argument("Wrong color name") when it contains none.
  static Color GetColorByPartOfString(std::string_view str);
  /// The colour's material resource, or nullptr when it is not loaded; throws std::out_of_range
  /// for a colour outside the table.
  static MaterialPtr GetCarMaterialByCarColor(CarColor color);
  /// The colour's name ("Red", ...); throws std::out_of_range for a colour outside the table.
  static const std::string& GetColorName(CarColor color);

 private:
  static void PaintVaz2107(SceneObject& car, const MaterialPtr& material);
  static void PaintVaz21099(SceneObject& car, const MaterialPtr& material);
  static void PaintVazNiva(SceneObject& car, const MaterialPtr& material);
  static void PaintVaz2108(SceneObject& car, const MaterialPtr& material);
  static void PaintUaz469(SceneObject& car, const MaterialPtr& material);
  static void PaintParts(SceneObject& car, const MaterialPtr& material, std::string_view root,
                         const std::vector<PaintRule>& rules);
};

}  // namespace gr
