// TrackEffects: what a race shows of the cars meeting the ground, and their brake lights. Where a
// wheel slides on the road it smokes and leaves a tyre mark; on loose ground it throws up dust,
// on snow a spray of snow; a car's tail lamps light up while its driver brakes. It reads the cars
// (drivers' inputs, wheels, slip) and writes only the picture: particles, marks and the colour of
// each car's own tail-lamp material. Headless, where nothing is drawn, it switches itself off.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.hpp"
#include "platform/material.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace gr {

class SceneObject;
class VehicleDrive;
class ParticleSystem;
class GroundMarks;

/// What lies under a wheel.
struct GroundUnder {
  enum class Kind { Road, Loose, Snow };
  Kind kind = Kind::Road;
  /// The colour of the dust a loose surface throws up.
  Color dust{0.7f, 0.62f, 0.48f, 1.0f};
};

class TrackEffects : public Component {
 public:
  /// The ground at a point (wired by the track scene); without it every wheel is on the road.
  std::function<GroundUnder(const Vec3&)> groundAt;
  Ref<ParticleSystem> smoke, dust, spray;
  Ref<GroundMarks> marks;
  /// The tail-lamp material the car models share; each car gets a copy of its own to light.
  std::string tailLampMaterial = "CarTailLight";
  Color lampOff{0.42f, 0.03f, 0.02f, 1.0f};
  Color lampOn{1.0f, 0.1f, 0.06f, 1.0f};

  void Start() override;
  void LateUpdate() override;

 private:
  struct Car {
    Ref<SceneObject> object;
    Ref<VehicleDrive> drive;
    std::vector<MaterialPtr> lamps;
    uint32_t id = 0;
  };
  void FindCars();
  void Wheels(Car& car, float dt);
  float Random();  // 0..1; its own sequence, so the game's random source stays the race's

  std::vector<Car> cars_;
  int64_t nextScan_ = 0;
  uint32_t nextId_ = 0;
  uint32_t noise_ = 0x9E3779B9u;
};

}  // namespace gr
