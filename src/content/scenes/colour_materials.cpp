/*
 * Builds the materials the cars are drawn with, in two groups with different lifetimes. The six
 * body paints go into the resource catalogue by name and are built anew on each registration,
 * while the car parts share one set that is built on first use and then kept. Both groups go
 * through the same small helper.
 */
#include "content/scenes/colour_materials.hpp"

namespace gr {
namespace {
// Gloss and glow are set after MakeMaterial, which is given only name, colour and texture;
// CarHeadlight, for example, ends with gloss 0.9 and emissive true.
MaterialPtr Make(const char* name, Color c, float gloss, bool emissive = false, const char* texture = "") {
  auto m = MakeMaterial(name, c, texture);
  m->gloss = gloss;
  m->emissive = emissive;
  return m;
}
}  // namespace

// Each name is "Material" plus an entry of MenuColorOptions, so "Red" pairs with "MaterialRed";
// keep the two lists in step.
void RegisterColourMaterials() {
  // Glossy car paints, each plainly its catalogue colour but as a factory would mix it: a pure
  // screen red or green looks like a toy once it is lit.
  Resources::RegisterMaterial("MaterialRed", Make("MaterialRed", {0.80f, 0.07f, 0.05f, 1}, 0.7f));
  Resources::RegisterMaterial("MaterialBlue", Make("MaterialBlue", {0.08f, 0.22f, 0.66f, 1}, 0.7f));
  Resources::RegisterMaterial("MaterialMagenta", Make("MaterialMagenta", {0.66f, 0.1f, 0.5f, 1}, 0.7f));
  Resources::RegisterMaterial("MaterialWhite", Make("MaterialWhite", {0.93f, 0.93f, 0.91f, 1}, 0.7f));
  Resources::RegisterMaterial("MaterialBlack", Make("MaterialBlack", {0.04f, 0.04f, 0.05f, 1}, 0.75f));
  Resources::RegisterMaterial("MaterialGreen", Make("MaterialGreen", {0.13f, 0.5f, 0.18f, 1}, 0.7f));
}

const CarMaterials& GetCarMaterials() {
  // Designated initialisers must follow the field order of CarMaterials, and a field left out
  // still compiles, so add new ones in both places.
  static const CarMaterials m{
      .paint = Make("CarPrimer", {0.62f, 0.63f, 0.64f, 1}, 0.4f),
      .glass = Make("CarGlass", {0.10f, 0.14f, 0.20f, 1}, 0.95f),
      .chrome = Make("CarChrome", {0.80f, 0.82f, 0.85f, 1}, 0.9f),
      .blackTrim = Make("CarBlackTrim", {0.06f, 0.06f, 0.07f, 1}, 0.2f),
      .headlight = Make("CarHeadlight", {1.0f, 0.97f, 0.85f, 1}, 0.9f, true),
      .tailLight = Make("CarTailLight", {0.75f, 0.05f, 0.04f, 1}, 0.8f, true),
      .indicator = Make("CarIndicator", {1.0f, 0.55f, 0.1f, 1}, 0.8f),
      .plate = Make("CarPlate", {0.92f, 0.92f, 0.90f, 1}, 0.3f),
      .tyre = Make("CarTyre", {0.09f, 0.09f, 0.09f, 1}, 0.05f),
      .rim = Make("CarRim", {0.55f, 0.56f, 0.58f, 1}, 0.6f),
      .canvas = Make("CarTrimGrey", {0.30f, 0.31f, 0.32f, 1}, 0.2f),
      .sirenBase = Make("SirenBase", {0.12f, 0.12f, 0.14f, 1}, 0.3f),
      .sirenBlue = Make("SirenBlue", {0, 0, 1, 1}, 0.9f, true),
      .sirenRed = Make("SirenRed", {1, 0, 0, 1}, 0.9f, true),
  };
  return m;
}

}  // namespace gr
