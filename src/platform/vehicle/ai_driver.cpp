#include "platform/vehicle/ai_driver.hpp"

#include <algorithm>
#include <cmath>

#include "platform/game_time.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/car_radar.hpp"
#include "platform/vehicle/racing_line.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/sibling.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/vehicle/waypoint_route.hpp"

namespace gr {
namespace {
constexpr float kMinSpeed = 3.0f;            // never plan a bend slower than this (m/s)
constexpr float kTurnRoundDegrees = 100.0f;  // target this far round: full lock at walking pace
constexpr float kYawGain = 1.0f;             // steering correction per unit of yaw-rate error
constexpr float kSlideDegrees = 7.0f;        // body slip angle from which the car counts as sliding
// Cars this far behind and ahead along the route are looked at, m.
constexpr float kSeeBehind = 15.0f;
constexpr float kSeeAhead = 80.0f;
// Sideways room kept to a car being passed, m between the bodies.
constexpr float kPassRoom = 0.9f;
// The car's centre keeps this far inside the road's edge, besides its own half width, m.
constexpr float kEdgeRoom = 0.35f;
}  // namespace

void AiDriver::Update() {
  SceneObject& car = Owner();
  VehicleDrive* drive = Sibling(drive_, car);
  if (!drive) return;
  RouteTracker* tracker = Sibling(tracker_, car);
  SceneObject* goal = target_.Get();
  if (!goal && tracker) goal = tracker->target.Get();
  if (!goal) return;

  // A moment's reaction before moving off: the driver starts with the start signal.
  const float driven = elapsed_ - character.reaction;
  elapsed_ += Time().deltaTime;
  if (driven < 0.0f) {
    desiredSpeed_ = 0.0f;
    drive->Move(0.0f, 0.0f, 0.0f, 1.0f);
    return;
  }

  const VehicleTuning& t = drive->tuning;
  const float caution = std::clamp(cornerCaution, 0.0f, 1.0f);
  Limits limits{};
  limits.top = t.topSpeed * speedFactor * character.pace;
  limits.lateral = t.grip * (0.9f - 0.35f * caution) * kGravity * character.cornering;
  limits.decel = std::min(t.brakeForce / std::max(t.mass, 1.0f), t.grip * kGravity) *
                 (0.75f - 0.2f * caution) * character.braking;

  const WaypointRoute* route = tracker ? tracker->Route() : nullptr;
  if (route && !(route->Length() > 0.0f)) route = nullptr;
  catchUpFactor_ = route ? CatchUpAt(*route, tracker->Progress()) : 1.0f;
  const float form = character.Form(driven);
  limits.top *= catchUpFactor_ * form;
  limits.lateral *= catchUpFactor_ * form;

  bool onRoute = route && tracker->target.Get() == goal;
  const RadarBlip* chased = nullptr;
  if (route && !onRoute)
    if (const VehicleDrive* other = goal->GetComponent<VehicleDrive>(); other && other != drive) {
      for (const RadarBlip& b : GetScene().System<CarRadar>().Look(Time().frameCount))
        if (b.drive == other && b.route == route) chased = &b;
      onRoute = chased != nullptr;
    }

  Aim aim;
  if (onRoute) {
    aim = DriveRoute(*route, *tracker, limits, chased);
  } else {
    aim.point = goal->Position();
    aim.heading = goal->Forward();
    aim.speed = limits.top;
    aim.cap = INFINITY;
    desiredLateral_ = 0.0f;
  }
  Pedals(*drive, aim, limits);
}

float AiDriver::CatchUpAt(const WaypointRoute& route, float progress) {
  SceneObject* reference = catchUpReference.Get();
  if (!reference || !catchUp.enabled || reference == &Owner()) return 1.0f;
  const RouteTracker* other = Sibling(referenceTracker_, *reference);
  if (!other || other->Route() != &route) return 1.0f;
  // Both trackers count on lap after lap, each from where its car first found the route: measured
  // once (on the grid, where the two are less than half a lap apart), the offset holds after.
  const float raw = progress - other->Progress();
  if (!referenceCalibrated_) {
    referenceOffset_ = std::remainder(raw, route.Length()) - raw;
    referenceCalibrated_ = true;
  }
  return catchUp.Factor(raw + referenceOffset_);
}

float AiDriver::Roll() {
  if (!diceSeeded_) {
    dice_ = character.mistakeSeed;
    diceSeeded_ = true;
  }
  // splitmix64
  uint64_t z = (dice_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

AiDriver::Aim AiDriver::DriveRoute(const WaypointRoute& route, const RouteTracker& tracker,
                                   const Limits& limits, const RadarBlip* chased) {
  SceneObject& car = Owner();
  const VehicleDrive& drive = *drive_.Get();
  const float length = route.Length();
  const RacingLine& line = RacingLine::Of(route);
  const float s = tracker.Progress();
  const RoutePoint here = route.PointAt(s);
  const float y = glm::dot(car.Position() - here.position, RouteRight(here.direction));
  const RigidBody* body = Sibling(body_, car);
  const Vec3 velocity = body ? body->Velocity() : Vec3(0.0f);
  const float v = std::max(glm::dot(velocity, here.direction), 0.0f);
  const float look = tracker.LookAhead(glm::length(velocity));
  const float hw = drive.tuning.halfExtents.x, hl = drive.tuning.halfExtents.z;
  const float bound = std::max(route.roadHalfWidth - hw - kEdgeRoom, 0.0f);
  const float aggression = std::clamp(character.aggression, 0.0f, 1.0f);
  const float dt = Time().deltaTime;

  // Braking in time for every bend of the line within the braking distance. Off the line the bends
  // are tighter than the line's: passing, or thrown off it.
  const float horizon = v * v / (2.0f * limits.decel) + 20.0f;
  float bends = line.SpeedLimitAhead(s, horizon, limits.lateral, limits.decel);
  if (std::fabs(tactic_) > 1.5f) bends *= 0.95f;
  bends *= std::clamp(1.0f - 0.02f * (std::fabs(y - line.Offset(s)) - 1.0f), 0.85f, 1.0f);
  // Now and then a driver brakes too much for a bend and loses a little time (never too little:
  // that would put it into the barrier).
  const bool inBend = bends < 0.97f * limits.top;
  if (inBend && !inBend_) fluffed_ = Roll() < character.mistakeChance;
  inBend_ = inBend;
  if (!inBend) fluffed_ = false;
  if (fluffed_) bends *= 0.8f;
  // Braking hard for a bend is no time to pull out of line.
  const bool settled = bends > v - 1.0f;

  float aimAt = s + look;
  float want = line.Offset(aimAt);  // the offset across the road it heads for
  float yMin = -bound, yMax = bound;
  float cap = INFINITY;
  float top = limits.top;

  // The cars round it: those alongside fence its lane in, the nearest one in its path ahead leads.
  const std::vector<RadarBlip>& blips = GetScene().System<CarRadar>().Look(Time().frameCount);
  const RadarBlip* leader = nullptr;
  float leaderAhead = INFINITY;
  bool fencedByCarAhead = false;
  bool blocked = false;  // nose to tail with a stopped car it means to pass
  for (const RadarBlip& b : blips) {
    if (b.drive == &drive || b.route != &route) continue;
    const float ds = std::remainder(b.progress - s, length);
    if (ds < -kSeeBehind || ds > kSeeAhead) continue;
    const float lengths = hl + b.halfLength, widths = hw + b.halfWidth;
    const float dy = b.lateral - y;
    // Beside it, or right on its tail and not squarely behind it (just passed, or being passed): a
    // fence on that side, so it never moves across a car's nose.
    const bool alongside = std::fabs(ds) < lengths + 1.0f;
    const bool closeBehind = ds < 0.0f && -ds - lengths < 1.5f + 0.15f * v && std::fabs(dy) > 0.5f;
    if (alongside || closeBehind) {
      if (std::fabs(dy) < widths + 3.0f) {
        const float room = widths + 0.5f + 0.5f * (1.0f - aggression);
        if (dy >= 0.0f)
          yMax = std::min(yMax, b.lateral - room);
        else
          yMin = std::max(yMin, b.lateral + room);
        if (ds > 0.0f) fencedByCarAhead = true;
      }
      if (alongside) continue;
    }
    if (ds <= 0.0f) continue;
    const float planned = glm::mix(y, desiredLateral_, std::min(ds / std::max(look, 1.0f), 1.0f));
    if (std::min(std::fabs(dy), std::fabs(b.lateral - planned)) >= widths + 0.5f) continue;
    if (ds < leaderAhead) {
      leaderAhead = ds;
      leader = &b;
    }
  }

  if (leader) {
    const float gap = leaderAhead - (hl + leader->halfLength);  // bumper to bumper
    const float widths = hw + leader->halfWidth;
    const float lv = std::max(leader->routeSpeed, 0.0f);
    const bool isChased = leader == chased;
    const float follow = isChased ? 2.0f + 0.1f * v : 2.5f + v * (0.25f - 0.2f * aggression);
    const float hold = lv + 0.6f * (gap - follow);
    const float safe = std::sqrt(lv * lv + 2.0f * limits.decel * std::max(gap - 1.0f, 0.0f));
    // A lane beside the leader is free when the road has room and no other car is in it.
    auto laneFree = [&](int side) {
      const float lane = leader->lateral + static_cast<float>(side) * (widths + kPassRoom);
      if (lane < -bound || lane > bound) return false;
      for (const RadarBlip& b : blips) {
        if (&b == leader || b.drive == &drive || b.route != &route) continue;
        const float ds = std::remainder(b.progress - s, length);
        if (ds < -(hl + b.halfLength) - 2.0f || ds > leaderAhead + 25.0f) continue;
        if (std::fabs(b.lateral - lane) < hw + b.halfWidth + 0.5f) return false;
      }
      return true;
    };
    int side = 0;
    // Close behind another car the driver attacks: flat out on the straight, the more so the
    // bolder it is, to draw alongside.
    if (!isChased && gap < 60.0f) top *= 1.03f + 0.04f * aggression;
    const bool faster = top > lv + 1.0f;
    if (!isChased && faster && gap < follow + 65.0f + 40.0f * aggression) {
      // The side it is already on, or it is passing on; else the inside of the bend to come.
      const int committed = passing_.Get() == leader->drive ? passSide_ : 0;
      int first = committed;
      if (first == 0 && std::fabs(y - leader->lateral) > 0.5f) first = y > leader->lateral ? 1 : -1;
      if (first == 0) first = line.Curvature(s + leaderAhead + 20.0f) >= 0.0f ? 1 : -1;
      if (committed != 0 || settled) {
        if (laneFree(first))
          side = first;
        else if (laneFree(-first))
          side = -first;
      }
    }
    if (side != 0) {
      want = leader->lateral + static_cast<float>(side) * (widths + kPassRoom);
      passSide_ = side;
      passing_ = leader->drive;
      blockedFor_ = 0.0f;
      if (std::fabs(leader->lateral - y) < widths + 0.3f) {
        cap = std::min({cap, std::max(hold, lv), safe});
        // Behind a car that has stopped: creep while steering out round it.
        if (lv < 2.0f && gap > 0.6f) cap = std::max(cap, 2.5f);
        blocked = gap <= 0.6f && lv < 2.0f;
      }
    } else {
      passSide_ = 0;
      blockedFor_ += dt;
      cap = std::min({cap, hold, safe});
    }
  } else {
    passSide_ = 0;
    blockedFor_ = 0.0f;
  }

  // Chasing: drive at the chased car once it is within the look-ahead, on the road; wait for it
  // when it is behind.
  if (chased) {
    const float ds = std::remainder(chased->progress - s, length);
    if (ds > -8.0f && ds <= look) {
      aimAt = s + std::max(ds, 6.0f);
      want = std::clamp(chased->lateral, -bound, bound);
      cap = std::min(
          cap, std::max(chased->routeSpeed, 0.0f) + 0.5f * (ds - hl - chased->halfLength - 2.0f) + 1.0f);
    } else if (ds <= -8.0f) {
      cap = std::min(cap, std::max(chased->routeSpeed - 2.0f, 6.0f));
    }
  }

  // Towards the wanted offset at a lateral rate the driver dares; the cars alongside are a hard
  // fence, and a car boxed in keeps its lane.
  const float lineHere = line.Offset(aimAt);
  const float rate = (1.5f + 2.0f * aggression) * dt;
  tactic_ += std::clamp(want - lineHere - tactic_, -rate, rate);
  // Where the line itself swings across the road the offset from it shrinks: never past the edge.
  tactic_ = std::clamp(tactic_, -bound - lineHere, bound - lineHere);
  float lateral = lineHere + tactic_;
  if (yMin <= yMax) {
    lateral = std::clamp(lateral, yMin, yMax);
    // Nearer a car beside than the room it leaves: aim as far beyond the fence as it is inside it,
    // to get clear soon.
    if (y > yMax) lateral = std::min(lateral, yMax - (y - yMax));
    if (y < yMin) lateral = std::max(lateral, yMin + (yMin - y));
  } else {
    // Boxed in: the middle of the gap, and the one further back gives way.
    lateral = 0.5f * (yMin + yMax);
    if (fencedByCarAhead) cap = std::min(cap, std::max(v - 2.0f, 0.0f));
  }
  lateral = std::clamp(lateral, -bound, bound);
  desiredLateral_ = lateral;

  Aim aim;
  const RoutePoint at = route.PointAt(aimAt);
  aim.point = at.position + RouteRight(at.direction) * lateral;
  aim.heading = at.direction;
  aim.speed = std::min(top, bends);
  aim.cap = cap;
  aim.blocked = blocked;
  return aim;
}

void AiDriver::Pedals(VehicleDrive& drive, const Aim& aim, const Limits& limits) {
  SceneObject& car = Owner();
  const VehicleTuning& t = drive.tuning;
  const Quat toLocal = glm::inverse(car.Rotation());
  const Vec3 local = toLocal * (aim.point - car.Position());
  const float dist = std::max(std::sqrt(local.x * local.x + local.z * local.z), 1.0f);
  const float alpha = std::atan2(local.x, local.z);  // radians, right positive
  const float v = drive.ForwardSpeed();

  // Pure pursuit: the arc through the aim point, and the wheel angle for it; plus a correction for
  // the car turning faster or slower than that arc asks (a sliding tail gets caught early).
  const float curvature = 2.0f * std::sin(alpha) / dist;
  const float wheelbase = 2.0f * t.wheelbaseHalf;
  float wheelAngle = glm::degrees(std::atan(wheelbase * curvature));
  float yawRate = 0.0f, slip = 0.0f;
  if (const RigidBody* rb = Sibling(body_, car); rb && v > kMinSpeed) {
    yawRate = glm::dot(rb->AngularVelocity(), car.Up());  // rad/s, right positive
    wheelAngle += glm::degrees(kYawGain * wheelbase * (v * curvature - yawRate) / v);
    const Vec3 vl = toLocal * rb->Velocity();
    slip = std::atan2(std::fabs(vl.x), std::max(vl.z, 1.0f));
  }
  float steer = std::clamp(wheelAngle / std::max(drive.MaxSteerDegreesAt(v), 0.1f), -1.0f, 1.0f);
  const bool behind = std::fabs(glm::degrees(alpha)) > kTurnRoundDegrees;
  if (behind) steer = alpha > 0.0f ? 1.0f : -1.0f;

  // The bend it is in now: the arc asked for, or the turn of the road at the aim point.
  float desired = aim.speed;
  const Vec3 aimForward = toLocal * aim.heading;
  const float headingChange = std::fabs(std::atan2(aimForward.x, aimForward.z));
  const float bend = std::max(std::fabs(curvature), headingChange / std::max(dist, 5.0f));
  if (bend > 1e-4f) desired = std::min(desired, std::sqrt(limits.lateral / bend));
  desired = std::min(std::max(desired, kMinSpeed), aim.cap);
  desiredSpeed_ = desired;

  // How much of the tyres' grip the turn takes: the arc asked for, or the car's own turning.
  const float turn =
      std::min(std::max(v * v * std::fabs(curvature), std::fabs(v * yawRate)) / (t.grip * kGravity), 1.0f);
  const bool sliding = v > 5.0f && slip > glm::radians(kSlideDegrees);
  // Wedged (against a barrier or a car, or facing the wall after a spin): a short reverse, steering
  // the nose round towards the aim, long before the stuck recovery would step in.
  const float dt = Time().deltaTime;
  if (unstickFor_ > 0.0f) {
    unstickFor_ -= dt;
    drive.Move(unstickSteer_, 0.0f, -1.0f, 0.0f);
    return;
  }
  wedgedFor_ = std::fabs(v) < 0.5f && (desired > kMinSpeed || aim.blocked) ? wedgedFor_ + dt : 0.0f;
  if (wedgedFor_ > 2.0f) {
    wedgedFor_ = 0.0f;
    unstickFor_ = 1.5f;
    unstickSteer_ = alpha > 0.0f ? -1.0f : 1.0f;
  }

  float accel = 0.0f, brake = 0.0f, handbrake = 0.0f;
  if (behind && v < 6.0f) {
    accel = 0.6f;
  } else if (sliding) {
    // Off the throttle so the tyres find their grip again; still braking gently when far too fast
    // for the bend, or the slide carries it off the road.
    if (desired < v - 3.0f) brake = 0.4f;
  } else {
    // Pedals share the tyres with cornering: the harder the turn, the gentler the pedal.
    const float err = desired - v;
    if (err > 0.5f)
      accel = std::clamp(0.3f + 0.35f * err, 0.0f, 1.0f) * (1.0f - 0.8f * turn * turn);
    else if (err < -1.0f && v > kMinSpeed)  // a footbrake only ever while rolling forward
      brake = std::clamp((-err - 1.0f) / 2.0f, 0.0f, 1.0f) * (1.0f - 0.7f * turn * turn);
    else if (desired < 1.0f && v < kMinSpeed)  // held up by a car that has stopped: stay put
      handbrake = 1.0f;
  }
  drive.Move(steer, accel, -brake, handbrake);
}

}  // namespace gr
