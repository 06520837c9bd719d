/*
 * Repaints a car by swapping materials in chosen slots of its body parts, and answers lookups
 * between colours, names and materials from one fixed table. Paint resolves the colour to a
 * material first, then picks the model's routine; that routine supplies a root name and a rule
 * list, and PaintParts walks the object tree and applies them. Nothing is kept between calls
 * except the table and the rule lists, which are built on first use and then stay constant.
 */
#include "cars/car_painter.hpp"

#include <array>
#include <stdexcept>

#include "platform/log.hpp"
#include "platform/mesh.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {

struct ColorRow {
  CarColor color;
  std::string name;
  Color value;
  std::string material;
};

// Row order matters: GetColorByPartOfString takes the first name found in this order.
const std::array<ColorRow, 6>& ColorTable() {
  // Built on the first call and kept until the program ends, so the row and name references the
  // lookups return stay valid.
  static const std::array<ColorRow, 6> table{{
      {CarColor::Red, "Red", {1, 0, 0, 1}, "MaterialRed"},
      {CarColor::Blue, "Blue", {0, 0, 1, 1}, "MaterialBlue"},
      {CarColor::Magenta, "Magenta", {1, 0, 1, 1}, "MaterialMagenta"},
      {CarColor::White, "White", {1, 1, 1, 1}, "MaterialWhite"},
      {CarColor::Black, "Black", {0, 0, 0, 1}, "MaterialBlack"},
      {CarColor::Green, "Green", {0, 1, 0, 1}, "MaterialGreen"},
  }};
  return table;
}

const ColorRow& RowByName(std::string_view name) {
  for (const auto& row : ColorTable())
    if (row.name == name) return row;
  throw std::out_of_range("no colour named \"" + std::string(name) + "\"");
}

const ColorRow& RowByColor(CarColor color) {
  for (const auto& row : ColorTable())
    if (row.color == color) return row;
  throw std::out_of_range("no colour with value " + std::to_string(static_cast<int32_t>(color)));
}

}  // namespace

CarColor CarPainter::GetCarColorByColorName(std::string_view name) { return RowByName(name).color; }

Color CarPainter::GetColorByColorName(std::string_view name) { return RowByName(name).value; }

// The table's order decides, not the position in the text: "BlueRed" gives Red, because the Red
// row is tried first. Case counts, so "Colored" matches nothing.
Color CarPainter::GetColorByPartOfString(std::string_view str) {
  for (const auto& row : ColorTable())
    if (str.find(row.name) != std::string_view::npos) return row.value;
  throw std::invalid_argument("Wrong color name");
}

MaterialPtr CarPainter::GetCarMaterialByCarColor(CarColor color) {
  return Resources::LoadMaterial(RowByColor(color).material);
}

const std::string& CarPainter::GetColorName(CarColor color) { return RowByColor(color).name; }

void CarPainter::Paint(CarModel model, SceneObject& car, CarColor color) {
  // Done before the switch, so a colour outside the table throws even for an unknown model, and no
  // part has been changed by then.
  MaterialPtr material = GetCarMaterialByCarColor(color);
  if (!material) {
    // Empty slots would draw nothing at all; a car in its own colours is the lesser fault.
    Log::Warn("material \"" + RowByColor(color).material + "\" is not loaded; \"" + car.Name() +
              "\" keeps its colours");
    return;
  }
  switch (model) {
    case CarModel::Vaz2107:
      PaintVaz2107(car, material);
      break;
    case CarModel::Vaz21099:
      PaintVaz21099(car, material);
      break;
    case CarModel::VazNiva:
      PaintVazNiva(car, material);
      break;
    case CarModel::Vaz2108:
      PaintVaz2108(car, material);
      break;
    case CarModel::Uaz469:
      PaintUaz469(car, material);
      break;
    default:
      break;
  }
}

void CarPainter::PaintVaz2107(SceneObject& car, const MaterialPtr& material) {
  static const std::vector<PaintRule> rules{
      {"bonnet_ok", {0, 1, 2, 3, 4}},
      {"boot_ok", {0, 1, 2, 3}},
      {"chassis_hi", {26}},
      {"door_lf_ok", {6}},
      {"door_lr_ok", {6}},
      {"door_rf_ok", {6}},
      {"door_rr_ok", {6}},
      {"pered", {18}},
      {"zad", {24}},
  };
  PaintParts(car, material, "VAZ2107", rules);
}

void CarPainter::PaintVaz21099(SceneObject& car, const MaterialPtr& material) {
  // Names are compared whole, so "VAZ 21099" does not also catch "VAZ 210990", whose slot differs.
  static const std::vector<PaintRule> rules{
      {"VAZ 21099", {0}},  {"VAZ 210910", {1}}, {"VAZ 210990", {1}}, {"VAZ 210993", {0}},
      {"VAZ 210994", {0}}, {"VAZ 210995", {0}}, {"VAZ 210999", {0}},
  };
  PaintParts(car, material, "Car VAZ 21099 N050810", rules);
}

void CarPainter::PaintVazNiva(SceneObject& car, const MaterialPtr& material) {
  static const std::vector<PaintRule> rules{{"Car", {1}}};
  PaintParts(car, material, "Vaz21021", rules);
}

void CarPainter::PaintVaz2108(SceneObject& car, const MaterialPtr& material) {
  static const std::vector<PaintRule> rules{
      {"VAZ_2108_BODY_LODA", {1}},
      {"VAZ_2108_KIT00_BONNET_LODA", {1}},
      {"VAZ_2108_KIT00_BOOT_LODA", {1, 2}},
  };
  PaintParts(car, material, "Lada_2108_Sport", rules);
}

void CarPainter::PaintUaz469(SceneObject& car, const MaterialPtr& material) {
  static const std::vector<PaintRule> rules{{"UAZ469Body", {0}}};
  PaintParts(car, material, "UAZ469Model", rules);
}

void CarPainter::PaintParts(SceneObject& car, const MaterialPtr& material, std::string_view root,
                            const std::vector<PaintRule>& rules) {
  for (SceneObject* body : car.Children()) {
    // The loop does not stop at the first match: every living child with the root's name is
    // painted.
    if (!body->Alive() || body->Name() != root) continue;
    for (SceneObject* part : body->Children()) {
      if (!part->Alive()) continue;
      const PaintRule* rule = nullptr;
      for (const auto& r : rules)
        if (r.PartName == part->Name()) {
          // The first rule for a name wins, so all slots of one part must stand in a single rule.
          rule = &r;
          break;
        }
      if (!rule) continue;
      auto* renderer = part->GetComponent<MeshRenderer>();
      if (!renderer) continue;
      // The whole list is fetched, altered and handed back, so slots the rule does not list keep
      // their materials.
      auto materials = renderer->GetMaterials();
      // Slot 26 of chassis_hi, for example, needs a list of at least 27 materials; with fewer it
      // is passed over.
      for (int32_t slot : rule->Slots)
        if (slot >= 0 && static_cast<size_t>(slot) < materials.size())
          materials[static_cast<size_t>(slot)] = material;
      renderer->SetMaterials(std::move(materials));
    }
  }
}

}  // namespace gr
