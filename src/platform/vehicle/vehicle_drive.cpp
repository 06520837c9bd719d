#include "platform/vehicle/vehicle_drive.hpp"

#include <algorithm>
#include <cmath>

#include "platform/blob_shadow.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/car_radar.hpp"
#include "platform/vehicle/sibling.hpp"

namespace gr {
namespace {

float ClampInput(float x, float lo, float hi) { return std::isfinite(x) ? std::clamp(x, lo, hi) : 0.0f; }

// Drive force falls off towards the top speed like an engine past its power peak.
float ForwardForce(const VehicleTuning& t, float speed) {
  if (t.topSpeed <= 0.0f || speed >= t.topSpeed) return 0.0f;
  const float r = std::max(speed, 0.0f) / t.topSpeed;
  return t.enginePower * (1.0f - r * r * r);
}

float ReverseForce(const VehicleTuning& t, float speed) {
  if (t.reverseSpeed <= 0.0f || speed >= t.reverseSpeed) return 0.0f;
  const float r = std::max(speed, 0.0f) / t.reverseSpeed;
  return t.reversePower * (1.0f - r * r);
}

}  // namespace

void VehicleDrive::Move(float steering, float accel, float footbrake, float handbrake) {
  steer_ = steering;
  accel_ = accel;
  brake_ = footbrake;
  handbrake_ = handbrake;
  movedThisFrame_ = true;
}

float VehicleDrive::CurrentSpeed() const {
  const RigidBody* rb = Sibling(body_, Owner());
  return rb ? glm::length(rb->Velocity()) * kSpeedFactor : 0.0f;
}

float VehicleDrive::ForwardSpeed() const {
  const RigidBody* rb = Sibling(body_, Owner());
  return rb ? glm::dot(rb->Velocity(), Owner().Forward()) : 0.0f;
}

float VehicleDrive::MaxSteerDegreesAt(float speed) const {
  // lock / (1 + v / v0), with v0 chosen so that steerAtTopSpeed of the lock is left at top speed:
  // most of the narrowing comes early, where a full lock would already exceed the tyres' grip.
  const float s = std::clamp(tuning.steerAtTopSpeed, 0.01f, 1.0f);
  if (s >= 1.0f || tuning.topSpeed <= 0.0f) return tuning.maxSteerDegrees;
  const float v0 = tuning.topSpeed * s / (1.0f - s);
  return tuning.maxSteerDegrees / (1.0f + std::fabs(speed) / v0);
}

float VehicleDrive::SteerAngleDegrees() const { return glm::degrees(steerAngle_); }

Vec3 VehicleDrive::WheelMount(int i) const {
  const VehicleTuning& t = tuning;
  // The springs carry the car with this much sag: the mount sits so that the wheels touch the
  // ground at the object's origin height when the car is at rest.
  const float sag = kGravity / (4.0f * std::max(t.suspensionStiffness, 1.0f));
  const float x = (i % 2 == 0 ? -1.0f : 1.0f) * t.trackHalf;
  const float z = (i < 2 ? 1.0f : -1.0f) * t.wheelbaseHalf;
  return Vec3(x, t.wheelRadius + t.suspensionRestLength - sag, z);
}

Vec3 VehicleDrive::WheelPosition(int i) const {
  if (i < 0 || i > 3) return Owner().Position();
  if (physics_) return physics_->HubPosition(i);
  return Owner().TransformPoint(WheelMount(i) - Vec3(0.0f, tuning.suspensionRestLength, 0.0f));
}

Quat VehicleDrive::WheelRotation(int i) const {
  if (i < 0 || i > 3) return Owner().Rotation();
  Quat chassis = Owner().Rotation();
  float spin = 0.0f;
  if (physics_) {
    chassis = physics_->Rotation();
    spin = physics_->Spin(i);
  }
  const Quat steer = i < 2 ? glm::angleAxis(steerAngle_, kWorldUp) : Quat(1.0f, 0.0f, 0.0f, 0.0f);
  // Rolling forward turns the wheel's top towards +Z: a positive turn about +X.
  return chassis * steer * glm::angleAxis(std::fmod(spin, glm::two_pi<float>()), kRight);
}

bool VehicleDrive::WheelOnGround(int i) const {
  return i >= 0 && i < 4 && physics_ && physics_->InContact(i);
}

std::optional<float> VehicleDrive::GroundUnderWheels() const {
  std::optional<float> lowest;
  for (int i = 0; i < 4; ++i)
    if (WheelOnGround(i)) {
      const float y = WheelPosition(i).y - tuning.wheelRadius;
      lowest = lowest ? std::min(*lowest, y) : y;
    }
  return lowest;
}

float VehicleDrive::SkidAmount() const {
  if (!physics_) return 0.0f;
  float skid = 0.0f;
  for (int i = 0; i < 4; ++i)
    if (physics_->InContact(i)) skid = std::max(skid, 1.0f - physics_->TyreGrip(i));
  return std::clamp(skid, 0.0f, 1.0f);
}

float VehicleDrive::WheelSkid(int i) const {
  if (i < 0 || i > 3 || !physics_ || !physics_->InContact(i)) return 0.0f;
  return std::clamp(1.0f - physics_->TyreGrip(i), 0.0f, 1.0f);
}

VehicleBuild VehicleDrive::Build() const {
  const VehicleTuning& t = tuning;
  VehicleBuild b;
  b.mass = t.mass;
  b.centerOfMass = t.CenterOfMass();
  b.chassisHalfExtents = t.halfExtents;
  b.chassisCenter = t.ChassisCenter();
  for (int i = 0; i < 4; ++i) b.wheelMounts[i] = WheelMount(i);
  b.wheelRadius = t.wheelRadius;
  b.suspensionRestLength = t.suspensionRestLength;
  b.suspensionStiffness = t.suspensionStiffness;
  b.suspensionDamping = t.suspensionDamping;
  b.suspensionTravel = t.suspensionTravel;
  b.grip = t.grip;
  b.rollInfluence = t.rollInfluence;
  return b;
}

void VehicleDrive::Attach(VehicleBody* body) { physics_ = body; }

void VehicleDrive::BeforeSteps() {
  if (!movedThisFrame_) steer_ = accel_ = brake_ = handbrake_ = 0.0f;
  movedThisFrame_ = false;
}

void VehicleDrive::FixedStep(VehicleBody& body, float h) {
  const VehicleTuning& t = tuning;
  const Vec3 forward = body.Forward();
  const Vec3 up = body.Up();
  const Vec3 velocity = body.Velocity();
  const float v = glm::dot(velocity, forward);
  const float speed = glm::length(velocity);
  const float steerIn = ClampInput(steer_, -1.0f, 1.0f);
  const float throttle = ClampInput(accel_, 0.0f, 1.0f);
  const float pedal = std::max(ClampInput(-brake_, 0.0f, 1.0f), ClampInput(-accel_, 0.0f, 1.0f));
  const float hand = ClampInput(handbrake_, 0.0f, 1.0f);

  // Steering: the wheels turn towards the input at a finite rate, within the speed's lock.
  const float target = steerIn * glm::radians(MaxSteerDegreesAt(v));
  const float rate = glm::radians(t.steerSpeed) * h;
  steerAngle_ += std::clamp(target - steerAngle_, -rate, rate);
  body.SetSteering(0, steerAngle_);
  body.SetSteering(1, steerAngle_);

  // Pedals: the footbrake brakes while the car rolls forward and reverses once it has stopped;
  // the accelerator brakes while it rolls backwards.
  float drive = 0.0f, brake = 0.0f;
  if (v > kReverseBelowSpeed) {
    if (pedal > 0.0f)
      brake = pedal * t.brakeForce;
    else
      drive = throttle * ForwardForce(t, v);
  } else if (v < -kReverseBelowSpeed) {
    if (throttle > 0.0f)
      brake = throttle * t.brakeForce;
    else
      drive = -pedal * ReverseForce(t, -v);
  } else if (throttle > 0.0f && throttle >= pedal) {
    drive = throttle * ForwardForce(t, v);
  } else if (pedal > 0.0f) {
    drive = -pedal * ReverseForce(t, -v);
  }
  const float frontShare = std::clamp(t.driveFront, 0.0f, 1.0f);
  const float frontDrive = 0.5f * drive * frontShare;
  const float rearDrive = hand > 0.0f ? 0.0f : 0.5f * drive * (1.0f - frontShare);
  const float rolling = 0.25f * t.rollingResistance * t.mass * kGravity;
  const float brakeShare = std::clamp(t.frontBrakeShare, 0.0f, 1.0f);
  const float frontBrake = 0.5f * brake * brakeShare + rolling;
  const float rearBrake = 0.5f * brake * (1.0f - brakeShare) + rolling + hand * 0.5f * t.brakeForce;
  const float rearGrip = t.grip * t.rearGrip * (1.0f + (t.handbrakeGrip - 1.0f) * hand);
  for (int i = 0; i < 4; ++i) {
    const bool front = i < 2;
    body.SetEngineForce(i, front ? frontDrive : rearDrive);
    // The brake is the most impulse per step that stops the wheel.
    body.SetBrake(i, (front ? frontBrake : rearBrake) * h);
    body.SetFrictionSlip(i, front ? t.grip : rearGrip);
  }

  // Anti-roll bars: the more compressed side of an axle is pushed up, the other pulled down.
  const float barRate = t.antiRoll * t.suspensionStiffness * t.mass;
  for (int axle = 0; axle < 4; axle += 2) {
    const bool left = body.InContact(axle), right = body.InContact(axle + 1);
    if (!left && !right) continue;
    const float cl = left ? t.suspensionRestLength - body.SuspensionLength(axle) : 0.0f;
    const float cr = right ? t.suspensionRestLength - body.SuspensionLength(axle + 1) : 0.0f;
    const Vec3 f = up * (barRate * (cl - cr));
    body.PushAtMount(axle, f);
    body.PushAtMount(axle + 1, -f);
  }

  if (speed > 0.01f) body.PushCentre(velocity * (-t.drag * speed));
}

namespace {
Vec3 WorldScale(const SceneObject& o) {
  Mat4 m = o.WorldMatrix();
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}
}  // namespace

void VehicleDrive::AfterSteps(VehicleBody&) {
  SceneObject& car = Owner();
  const Quat carRot = car.Rotation();
  const Quat toCar = glm::inverse(carRot);
  const Vec3 carPos = car.Position();
  const bool unscaled = car.LocalScale() == Vec3(1.0f) && (!car.Parent() || WorldScale(car) == Vec3(1.0f));
  for (int i = 0; i < 4; ++i) {
    SceneObject* w = wheelObjects[i].Get();
    if (!w) continue;
    const Vec3 p = WheelPosition(i);
    const Quat r = WheelRotation(i);
    if (w->Parent() == &car && unscaled) {
      // The usual case, a wheel right under the car: its local transform without a matrix inverse.
      w->SetLocalPosition(toCar * (p - carPos));
      w->SetLocalRotation(glm::normalize(toCar * r));
    } else {
      w->SetPositionAndRotation(p, r);
    }
  }
  if (BlobShadow* blob = Sibling(blob_, car)) blob->groundHeight = GroundUnderWheels();
}

void VehicleDrive::Start() {
  GetScene().System<PhysicsWorld>().AddVehicle(*this, Owner());
  GetScene().System<CarRadar>().Add(*this);
}

void VehicleDrive::OnDestroy() {
  if (auto* world = GetScene().FindSystem<PhysicsWorld>()) world->RemoveVehicle(*this);
  if (CarRadar* radar = GetScene().FindSystem<CarRadar>()) radar->Remove(*this);
}

}  // namespace gr
