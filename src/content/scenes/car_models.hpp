// The five car models as templates: a procedurally built low-poly body under the model's paint
// root (the root and part names CarPainter looks for), four wheels, and the driving components.
#pragma once

#include <array>

#include "cars/car_catalogue.hpp"
#include "platform/scene.hpp"

namespace gr {

enum class CarTemplateKind {
  /// A racer of the grid: drive, AI and (switched off) player driver, route tracker, lap counter
  /// and stuck recovery.
  Race,
  /// A car that only drives the route (spawn points): no lap counter, so it never "finishes".
  Traffic,
  /// A traffic car with a police light bar ("SirenLights", five material slots, 3 blue and 4 red).
  Police,
};

/// The template of one model. The copy's root is named after the model ("Vaz2107", ...); the
/// AiDriver is on (the race set-up switches it off), the UserDriver off, and the RouteTracker has
/// no preset target: it makes "<car name> Waypoint Target" when it starts, and the AiDriver, given
/// no target of its own, steers at that.
Template MakeCarTemplate(CarModel model, CarTemplateKind kind = CarTemplateKind::Race);

/// The five race templates in the order the race controller expects:
/// Vaz21099, Vaz2107, VazNiva, Vaz2108, Uaz469.
std::array<Template, 5> MakeRaceCarTemplates();

/// The name of the object under the car that holds the painted body parts.
const char* PaintRootName(CarModel model);

}  // namespace gr
