/*
 * Both overrides are empty, so starting or updating the component changes nothing.
 */
#include "cars/pursuitable_car.hpp"

namespace gr {

void PursuitableCar::Start() {}

void PursuitableCar::Update() {}

}  // namespace gr
