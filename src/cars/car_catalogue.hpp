// The fixed catalogue: car models, body colours and tracks (32-bit, no zero member).
#pragma once

#include <cstdint>

namespace gr {

enum class CarModel : int32_t { Vaz2107 = 1, Vaz21099 = 2, VazNiva = 3, Vaz2108 = 4, Uaz469 = 5 };

enum class CarColor : int32_t { Red = 1, Blue = 2, Magenta = 3, White = 4, Black = 5, Green = 6 };

enum class Track : int32_t {
  RodnyeProstory = 1,
  Desert = 2,
  Mountain = 3,
  SnowHills = 4,
  AmazingField = 5,
  Plato = 6,
  Kraya = 7,
  DistantTown = 8
};

}  // namespace gr
