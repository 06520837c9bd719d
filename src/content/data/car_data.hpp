// Car data: model names, the handling of each model (assets/cars/tunings.txt, the vehicle kit's
// format) and how the AI drives it (assets/cars/ai_drivers.txt).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "cars/car_catalogue.hpp"
#include "platform/vehicle/driver_character.hpp"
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

/// The AI file: per model how its drivers drive it, the ranges each opponent's character is drawn
/// from, and the catch-up.
struct AiDriverData {
  std::map<CarModel, CarAiData> models;
  DriverCharacterRanges character;
  CatchUp catchUp;
};

/// Parses an AI file: "[Model]" sections with "speedFactor = x" and "cornerCaution = x"; an optional
/// "[Character]" section with "trait = low high" for pace, cornering, braking, aggression,
/// reaction, formSwing, formPeriod and mistakes; an optional "[CatchUp]" section with "enabled = yes|no",
/// "ease", "push", "from", "full". Every model needs a section; unknown sections or keys and values out of
/// range throw DataError with the file and line.
AiDriverData ParseAiDriverData(std::string_view text, const std::string& fileName);

/// The game's data, read once on first use; a bad or missing file throws with its name.
const VehicleTuning& GameVehicleTuning(CarModel model);
const AiDriverData& GameAiDrivers();
const CarAiData& GameCarAi(CarModel model);

}  // namespace gr
