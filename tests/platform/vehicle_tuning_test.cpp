// The tunings file, and what the five tunings do on the road (a printed report with sanity bounds).
#include "platform/vehicle/vehicle_tuning.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/files.hpp"
#include "vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

// Section names the tunings file has to hold; the list also sets the order of the report's rows.
const char* const kModels[] = {"Vaz2107", "Vaz21099", "VazNiva", "Vaz2108", "Uaz469"};

std::map<std::string, VehicleTuning> Shipped() {
  return LoadVehicleTunings(AssetFolder::File("cars/tunings.txt"));
}

// Five entries and all five names present together mean that no other model is in the file. Both
// checks are ASSERTs because the at() calls below would throw for a missing key.
TEST(VehicleTuning, ShippedFileHasFiveDistinctModels) {
  const auto tunings = Shipped();
  ASSERT_EQ(tunings.size(), 5u);
  for (const char* m : kModels) ASSERT_TRUE(tunings.count(m)) << m;
  EXPECT_FLOAT_EQ(tunings.at("Vaz2107").driveFront, 0.0f);
  EXPECT_FLOAT_EQ(tunings.at("Vaz2108").driveFront, 1.0f);
  EXPECT_FLOAT_EQ(tunings.at("Uaz469").driveFront, 0.5f);
  EXPECT_GT(tunings.at("Uaz469").mass, tunings.at("Vaz2108").mass);
  EXPECT_EQ(tunings.at("VazNiva").halfExtents, Vec3(0.84f, 0.62f, 1.86f));
}

TEST(VehicleTuning, ParsesSectionsAndKeepsDefaults) {
  // The text mixes a full-line comment, a trailing one, a blank line, padded brackets and an
  // unpadded '='. Section "[ B ]" has to come out under the key "B", and its topSpeed of 30 must
  // not leak into A, which keeps the default.
  const auto t = ParseVehicleTunings(
      "# comment\n[A]\nmass = 900  # light\n\n[ B ]\ntopSpeed=30\nhalfExtents = 1 2 3\n", "t");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_FLOAT_EQ(t.at("A").mass, 900.0f);
  EXPECT_FLOAT_EQ(t.at("A").topSpeed, VehicleTuning{}.topSpeed);
  EXPECT_FLOAT_EQ(t.at("B").topSpeed, 30.0f);
  EXPECT_EQ(t.at("B").halfExtents, Vec3(1, 2, 3));
}

TEST(VehicleTuning, BadInputNamesTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages are compared whole. The prefix is the name passed as second argument, then the line
  // counted from 1: 'wings' is on the third line of its text, hence "t:3". 'nan' has its own case
  // because the standard float parsers accept it as a number.
  const Case cases[] = {
      {"[A]\nmass = heavy\n", "t:2: bad number 'heavy' for mass"},
      {"[A]\nmass = 1\nwings = 2\n", "t:3: unknown key 'wings'"},
      {"mass = 1\n", "t:1: 'mass' before the first [Model] section"},
      {"[A\n", "t:1: section header '[A' lacks its closing ']'"},
      {"[A]\n[A]\n", "t:2: model 'A' appears twice"},
      {"[A]\nmass 3\n", "t:2: expected 'key = value', got 'mass 3'"},
      {"[A]\nhalfExtents = 1 2\n", "t:2: halfExtents needs three numbers, got '1 2'"},
      {"[A]\ngrip = nan\n", "t:2: bad number 'nan' for grip"},
  };
  for (const Case& c : cases) {
    try {
      ParseVehicleTunings(c.text, "t");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(LoadVehicleTunings("/nonexistent/tunings.txt"), std::runtime_error);
}

// Holds the pedals for a test: the fields keep their values and go to the drive again on every
// update until the test changes them. The owner must also carry a VehicleDrive. Full braking is
// footbrake = -1, not +1.
struct Pedals : Component {
  float steer = 0, accel = 0, footbrake = 0;
  void Update() override { Owner().GetComponent<VehicleDrive>()->Move(steer, accel, footbrake, 0); }
};

// Speeds are in m/s, times in seconds, brake100 in metres. zeroTo100 uses 0 for "not reached yet";
// lockAtTopUp is a running minimum, so it starts at 1, the up.y of a level car.
struct Figures {
  float topSpeed = 0, zeroTo100 = 0, brake100 = 0, skidpadG = 0, skidpadRollDeg = 0, lockAtTopUp = 1,
        lapTime = 0;
};

// Each block builds its own world, so nothing carries over between measurements. The first three
// add no route, so AddCar gives the car no AiDriver to compete with Pedals. The tuning must be
// able to reach 100 km/h, as the loops waiting for a speed have no frame limit.
Figures Measure(const VehicleTuning& tuning) {
  Figures f;
  constexpr float k100 = 27.78f;
  {  // Straight line: 0-100 km/h, top speed, then braking from 100 km/h.
    VehicleWorld w;
    w.AddGround();
    // The ground ends at z = 2000, which leaves 3900 m ahead. Ninety seconds at an average of 40
    // m/s would use 3600 m of it.
    auto car = w.AddCar("Car", Vec3(0, 0, -1900), Quat(1, 0, 0, 0), tuning);
    auto* p = car.object->AddComponent<Pedals>();
    w.Run(30);
    p->accel = 1;
    for (int frame = 1; frame <= 90 * 60; ++frame) {
      w.Run(1);
      const float v = car.drive->ForwardSpeed();
      if (f.zeroTo100 == 0 && v >= k100) f.zeroTo100 = frame / 60.0f;
      f.topSpeed = std::max(f.topSpeed, v);
    }
    car.object->SetPosition(Vec3(0, 0, -1900));  // back to the start, at rest
    w.Run(1);
    while (car.drive->ForwardSpeed() < k100) w.Run(1);
    // The throttle is still down from the run above, so the car has just sped up to 27.78 m/s
    // again by itself.
    const float from = car.object->Position().z;
    p->accel = 0;
    p->footbrake = -1;
    while (car.drive->ForwardSpeed() > VehicleDrive::kReverseBelowSpeed) w.Run(1);
    // Covers the stretch from 100 km/h down to kReverseBelowSpeed, not to a standstill.
    f.brake100 = car.object->Position().z - from;
  }
  {  // Skidpad: 20 m/s, then full steering input holding the speed; lateral g and body roll.
    VehicleWorld w;
    w.AddGround();
    auto car = w.AddCar("Car", Vec3(0, 0, -500), Quat(1, 0, 0, 0), tuning);
    auto* p = car.object->AddComponent<Pedals>();
    p->accel = 1;
    while (car.drive->ForwardSpeed() < 20.0f) w.Run(1);
    p->steer = 1;
    float sumG = 0;
    int n = 0;
    for (int frame = 0; frame < 6 * 60; ++frame) {
      const float v = car.drive->ForwardSpeed();
      // Half throttle per missing m/s: 0.5 at 19 m/s, full at 18 or below, none from 20 up. It
      // never brakes.
      p->accel = std::clamp((20.0f - v) * 0.5f, 0.0f, 1.0f);
      w.Run(1);
      const Vec3 av = car.body->AngularVelocity();
      // The first two seconds are left out so that turning in doesn't distort the mean. Lateral
      // acceleration is speed times yaw rate: 20 m/s at 0.4 rad/s is 8 m/s², about 0.82 g. The
      // roll maximum below does include the turn-in.
      if (frame > 2 * 60) {
        sumG += std::fabs(glm::length(car.body->Velocity()) * av.y) / 9.81f;
        ++n;
      }
      // The height of the unit right axis is the sine of the roll; the clamp stops rounding from
      // pushing it outside asin's domain, which would give NaN.
      const float roll =
          glm::degrees(std::asin(std::clamp(glm::dot(car.object->Right(), kWorldUp), -1.0f, 1.0f)));
      f.skidpadRollDeg = std::max(f.skidpadRollDeg, std::fabs(roll));
    }
    f.skidpadG = sumG / static_cast<float>(std::max(n, 1));
  }
  {  // Full lock at top speed for three seconds: the lowest the car's up axis gets.
    VehicleWorld w;
    w.AddGround();
    auto car = w.AddCar("Car", Vec3(0, 0, -1900), Quat(1, 0, 0, 0), tuning);
    auto* p = car.object->AddComponent<Pedals>();
    p->accel = 1;
    w.Run(60 * 60);
    p->steer = 1;
    for (int frame = 0; frame < 3 * 60; ++frame) {
      w.Run(1);
      f.lockAtTopUp = std::min(f.lockAtTopUp, car.object->Up().y);
    }
  }
  {  // A flying lap of the test loop under the AI.
    VehicleWorld w;
    w.AddGround();
    WaypointRoute* route = w.AddRoute();
    auto car = w.AddCarOnRoute("Car", 0.0f, 0.0f, tuning);
    int frames = 0;
    while (car.tracker->Progress() < route->Length() && frames < 5 * 60 * 60) w.Run(1), ++frames;
    // The first lap, from standstill, is only a run-in. The frame count runs on, so the second
    // limit is ten minutes in total.
    const int lapStart = frames;
    while (car.tracker->Progress() < 2 * route->Length() && frames < 10 * 60 * 60) w.Run(1), ++frames;
    f.lapTime = (frames - lapStart) / 60.0f;
  }
  return f;
}

TEST(VehicleTuningReport, FiveTuningsOnTheRoad) {
  const auto tunings = Shipped();
  std::printf("[ info ] %-9s %9s %9s %9s %9s %9s %9s %8s\n", "model", "top m/s", "top km/h", "0-100 s",
              "brake m", "skid g", "roll deg", "lap s");
  for (const char* m : kModels) {
    const VehicleTuning& t = tunings.at(m);
    const Figures f = Measure(t);
    std::printf("[ info ] %-9s %9.1f %9.0f %9.1f %9.1f %9.2f %9.1f %8.1f   (lock at top: lowest up.y %.2f)\n",
                m, f.topSpeed, f.topSpeed * 3.6f, f.zeroTo100, f.brake100, f.skidpadG, f.skidpadRollDeg,
                f.lapTime, f.lockAtTopUp);
    // With a tuned topSpeed of 40, the measured one must lie between 34 and 40 m/s.
    EXPECT_GT(f.topSpeed, 0.85f * t.topSpeed) << m;
    EXPECT_LT(f.topSpeed, t.topSpeed) << m;
    EXPECT_GT(f.zeroTo100, 4.0f) << m;
    EXPECT_LT(f.zeroTo100, 20.0f) << m;
    EXPECT_LT(f.brake100, 80.0f) << m;
    EXPECT_LT(f.skidpadG, t.grip + 0.1f) << m << ": no more grip than the tyres have";
    EXPECT_LT(f.skidpadRollDeg, 10.0f) << m;
    // up.y is the cosine of the tilt, so 0.8 allows about 37 degrees.
    EXPECT_GT(f.lockAtTopUp, 0.8f) << m << " must not flip at full lock";
    EXPECT_GT(f.lapTime, 0.0f) << m;
  }
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

// Braking hard in a fast bend, then flooring it out of the bend: the tail must stay behind the car.
TEST(VehicleTuning, BrakingOrPoweringThroughABendDoesNotSpin) {
  for (const auto& [model, tuning] : Shipped()) {
    VehicleWorld w;
    w.AddGround();
    auto car = w.AddCar("Car", Vec3(0, 0, -1500), Quat(1, 0, 0, 0), tuning);
    auto* p = car.object->AddComponent<Pedals>();
    p->accel = 1;
    while (car.drive->ForwardSpeed() < 26.0f) w.Run(1);
    float worst = 0.0f;
    // Angle between the car's nose and its travel, from the velocity in the car's own axes: 2 m/s
    // sideways at 20 forward gives 5.7 degrees. The floor of 1 m/s keeps the forward part positive
    // even when the car slides backwards.
    auto slip = [&] {
      const Vec3 vl = glm::inverse(car.object->Rotation()) * car.body->Velocity();
      return glm::degrees(std::atan2(std::fabs(vl.x), std::max(vl.z, 1.0f)));
    };
    // Steering stays at 0.8 through all three phases: one second of light throttle, one of full
    // braking, two of full throttle. Slip is sampled after every frame, so a short slide counts
    // too.
    p->steer = 0.8f;
    p->accel = 0.3f;
    for (int i = 0; i < 60; ++i) w.Run(1), worst = std::max(worst, slip());
    p->accel = 0;
    p->footbrake = -1;
    for (int i = 0; i < 60; ++i) w.Run(1), worst = std::max(worst, slip());
    p->footbrake = 0;
    p->accel = 1;
    for (int i = 0; i < 120; ++i) w.Run(1), worst = std::max(worst, slip());
    EXPECT_LT(worst, 20.0f) << model << ": body slip angle, degrees";
    EXPECT_GT(car.object->Up().y, 0.95f) << model;
  }
}

}  // namespace
}  // namespace gr
