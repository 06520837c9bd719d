// Materials and the process-wide resource catalogue that loads them by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

/// Turns the colour a built-in texture gives texel (u, v) into another texture's.
using TexturePaint = std::function<Vec3(const Vec3& colour, float u, float v)>;

/// A texture of the content's own: a built-in one (as Material::texture names them) with `paint`
/// laid over it. It tiles only if `paint` does.
struct TextureDefinition {
  std::string base;
  TexturePaint paint;
};

/// Game resources by name: the content registers them at start-up, the game loads them.
class Resources {
 public:
  /// The material registered under `name`, or nullptr.
  static MaterialPtr LoadMaterial(std::string_view name);
  static void RegisterMaterial(const std::string& name, MaterialPtr material);
  /// A texture materials may then name (a floor with the light of its lamps on it). Renderers made
  /// afterwards have a layer for it; defining a name again replaces it.
  static void DefineTexture(const std::string& name, TextureDefinition definition);
  /// The definition of `name`, or nullptr; valid until the name is defined again or cleared.
  static const TextureDefinition* FindTexture(std::string_view name);
  /// The defined names, in name order.
  static std::vector<std::string> TextureNames();
  /// Forgets the materials (the textures stay: renderers keep layers for them).
  static void Clear();
};

}  // namespace gr
