// Materials and the process-wide resource catalogue that loads them by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/math.hpp"

namespace gr {

struct Material {
  std::string name;
  /// Main colour; alpha below 1 draws blended.
  Color mainColor{1, 1, 1, 1};
  /// Optional procedural texture name the renderer knows ("asphalt", "grass", ...); empty for none.
  std::string texture;
  /// 0 = matte, 1 = glossy.
  float gloss = 0.2f;
  /// Emits its colour regardless of light (lamps).
  bool emissive = false;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, Color color, std::string texture = {}) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->mainColor = color;
  m->texture = std::move(texture);
  return m;
}

/// Game resources by name: the content registers them at start-up, the game loads them.
class Resources {
 public:
  /// The material registered under `name`, or nullptr.
  static MaterialPtr LoadMaterial(std::string_view name);
  static void RegisterMaterial(const std::string& name, MaterialPtr material);
  static void Clear();
};

}  // namespace gr
