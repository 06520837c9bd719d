// The six body-colour materials and the shared materials of the car models.
#pragma once

#include "platform/material.hpp"

namespace gr {

/// Registers "MaterialRed", "MaterialBlue", "MaterialMagenta", "MaterialWhite", "MaterialBlack"
/// and "MaterialGreen" with the resource catalogue (again after a Resources::Clear()).
void RegisterColourMaterials();

/// Shared materials of the car models (made once, never registered as resources).
struct CarMaterials {
  MaterialPtr paint;  // the unpainted body: a primer grey until CarPainter repaints it
  MaterialPtr glass;
  MaterialPtr chrome;
  MaterialPtr blackTrim;
  MaterialPtr headlight;
  MaterialPtr tailLight;
  MaterialPtr indicator;
  MaterialPtr plate;
  MaterialPtr tyre;
  MaterialPtr rim;
  MaterialPtr canvas;  // unused slots point here, so a stray face still draws in a neutral tone
  MaterialPtr sirenBase;
  MaterialPtr sirenBlue;
  MaterialPtr sirenRed;
};
const CarMaterials& GetCarMaterials();

}  // namespace gr
