// Car data: model names, the handling of each model (assets/cars/tunings.txt, the vehicle kit's
// format) and how the AI drives it (assets/cars/ai_drivers.txt).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "cars/car_catalogue.hpp"
#include "platform/vehicle/vehicle_tuning.hpp"

namespace gr {

/// The CarModel member named exactly `name`; throws std::out_of_range for any other text.
CarModel CarModelByName(std::string_view name);
/// The member name of `model` ("Vaz2107", ...); throws std::out_of_range outside the catalogue.
const std::string& CarModelName(CarModel model);

/// How the AI drives one model: the AiDriver's speedFactor and cornerCaution.
struct CarAiData {
  float speedFactor = 1.0f;
  float cornerCaution = 0.5f;
};

/// Parses an AI file: "[Model]" sections with "speedFactor = x" and "cornerCaution = x".
/// Every model needs a section; unknown models or keys and values out of range throw DataError
/// with the file and line.
std::map<CarModel, CarAiData> ParseCarAiData(std::string_view text, const std::string& fileName);

/// The game's data, read once on first use; a bad or missing file throws with its name.
const VehicleTuning& GameVehicleTuning(CarModel model);
const CarAiData& GameCarAi(CarModel model);

}  // namespace gr
