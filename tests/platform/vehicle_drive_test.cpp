// VehicleDrive: pedals, speed reading, inputs per frame, stability of the five tunings.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_tuning.hpp"
#include "platform/widgets.hpp"
#include "vehicle_fixture.hpp"

namespace gr {
namespace {

using test::VehicleWorld;

// A car that calls Move with fixed inputs every frame, as a driver would.
struct Pedals : Component {
  // Inputs stay as set until the test changes them. Steering is positive to the right, and the
  // footbrake takes negative values, with -1 fully pressed.
  float steer = 0, accel = 0, footbrake = 0, handbrake = 0;
  bool on = true;
  void Update() override {
    // Clearing the flag skips the call while the component itself goes on updating, so the drive
    // sees frames in which nobody calls Move.
    if (on) Owner().GetComponent<VehicleDrive>()->Move(steer, accel, footbrake, handbrake);
  }
};

TEST(VehicleDrive, AcceleratesFromRestAndReportsBodySpeed) {
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0));
  auto* pedals = car.object->AddComponent<Pedals>();
  w.Run(30);  // settle on the springs
  EXPECT_LT(glm::length(car.body->Velocity()), 0.2f);
  EXPECT_NEAR(car.object->Position().y, 0.0f, 0.08f)
      << "the wheels stand on the ground at the origin's height";

  pedals->accel = 1;
  w.Run(10 * 60);
  const float forward = car.drive->ForwardSpeed();
  EXPECT_GT(forward, 20.0f);
  EXPECT_LT(forward, car.drive->tuning.topSpeed);
  EXPECT_GT(car.object->Position().z, 100.0f) << "forward is +Z";
  EXPECT_NEAR(car.object->Position().x, 0.0f, 0.5f) << "straight on with no steering";
  // km/h: world units are metres.
  EXPECT_FLOAT_EQ(car.drive->CurrentSpeed(), glm::length(car.body->Velocity()) * 3.6f);
}

TEST(VehicleDrive, FootbrakeBrakesThenReverses) {
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0));
  auto* pedals = car.object->AddComponent<Pedals>();
  pedals->accel = 1;
  w.Run(6 * 60);
  // Holds the speed of the previous frame. The loop below moves it on each time, so every frame is
  // compared with the one before and not with the starting speed.
  float v = car.drive->ForwardSpeed();
  ASSERT_GT(v, 12.0f);

  pedals->accel = 0;
  pedals->footbrake = -1;
  // Braking: the speed only falls and the car keeps going forward until it has (nearly) stopped.
  int frames = 0;
  // The cap of 600 frames ends the loop if the car never slows down enough. The check after the
  // loop then fails, as it allows fewer than 240.
  while (car.drive->ForwardSpeed() > VehicleDrive::kReverseBelowSpeed && frames < 600) {
    w.Run(1);
    ++frames;
    const float now = car.drive->ForwardSpeed();
    EXPECT_LE(now, v + 1e-3f) << "frame " << frames;
    v = now;
  }
  EXPECT_LT(frames, 4 * 60) << "brakes stop the car within a few seconds";
  // Then the same pedal drives it backwards, up to the reverse speed.
  w.Run(5 * 60);
  EXPECT_LT(car.drive->ForwardSpeed(), -5.0f);
  EXPECT_GT(car.drive->ForwardSpeed(), -car.drive->tuning.reverseSpeed - 0.5f);

  // Accelerating while rolling backwards brakes first, then drives forward.
  pedals->footbrake = 0;
  pedals->accel = 1;
  w.Run(4 * 60);
  EXPECT_GT(car.drive->ForwardSpeed(), 3.0f);
}

TEST(VehicleDrive, FrameWithoutMoveGivesNoInput) {
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0));
  auto* pedals = car.object->AddComponent<Pedals>();
  pedals->accel = 1;
  pedals->steer = 0.3f;
  w.Run(4 * 60);
  EXPECT_FLOAT_EQ(car.drive->Accel(), 1.0f);
  // Taken while the pedal is still down, so it is the speed from which the rolling car may lose
  // less than 30 percent in about two seconds.
  const float v = car.drive->ForwardSpeed();

  pedals->on = false;  // a switched-off driver
  w.Run(1);
  EXPECT_EQ(car.drive->Accel(), 0.0f);
  EXPECT_EQ(car.drive->Steering(), 0.0f);
  w.Run(2 * 60);
  // It rolls on: slowed by drag and rolling resistance only, far from a braked stop.
  EXPECT_LT(car.drive->ForwardSpeed(), v);
  EXPECT_GT(car.drive->ForwardSpeed(), 0.7f * v);
}

TEST(VehicleDrive, SpeedIsZeroWithoutRigidBody) {
  VehicleWorld w;
  SceneObject* o = w.GetScene().CreateObject("Bare");
  auto* drive = o->AddComponent<VehicleDrive>();
  w.Run(2);
  // Called from outside any component, on an object that has no body to push. The call must be
  // harmless, and the speed must still read zero afterwards.
  drive->Move(0, 1, 0, 0);
  w.Run(2);
  EXPECT_EQ(drive->CurrentSpeed(), 0.0f);
  EXPECT_FALSE(drive->Attached());
}

TEST(VehicleDrive, LastMoveOfAFrameActs) {
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0));
  struct TwoDrivers : Component {
    void Update() override {
      auto* d = Owner().GetComponent<VehicleDrive>();
      d->Move(1, 1, 0, 0);
      // The two calls differ in both values, so other ways of combining them would show: adding
      // them would give a steering of 0.5 and an accelerator of 1.25, and keeping the first would
      // give 1 and 1.
      d->Move(-0.5f, 0.25f, 0, 0);
    }
  };
  car.object->AddComponent<TwoDrivers>();
  w.Run(3);
  EXPECT_FLOAT_EQ(car.drive->Steering(), -0.5f);
  EXPECT_FLOAT_EQ(car.drive->Accel(), 0.25f);
}

TEST(VehicleDrive, PushOf600000BacksTheCarOff) {
  // The stuck-car recovery's single push along the car's own axis, in continuous mode.
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0), AngleAxis(90, kWorldUp));
  w.Run(30);
  car.body->AddRelativeForce(Vec3(0, 0, -600000.0f));
  w.Run(1);
  // Force over mass is the acceleration, and one step of 1/60 s turns it into a speed. For a mass
  // of 1000 kg that would be -600 m/s² and so -10 m/s.
  const float expected = -600000.0f / car.drive->tuning.mass / 60.0f;
  EXPECT_NEAR(car.drive->ForwardSpeed(), expected, 0.05f * std::fabs(expected));
  EXPECT_NEAR(car.body->Velocity().x, expected, 0.05f * std::fabs(expected))
      << "forward is +X after the turn";
  // It acted over one step only: afterwards the car just rolls.
  const float after = car.drive->ForwardSpeed();
  w.Run(10);
  // A force that stayed on would add the same backward speed again in each of the ten frames. Only
  // a further gain backwards fails here; slowing down towards zero is fine.
  EXPECT_GT(car.drive->ForwardSpeed(), after - 0.5f);
}

// --- drivers

TEST(UserDriver, KeysButtonsAndGamepadDriveOnlyWhileOn) {
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0));
  auto* user = car.object->AddComponent<UserDriver>();
  SceneObject* accel = w.GetScene().CreateObject("AccelButton");
  auto* accelButton = accel->AddComponent<Button>();
  SceneObject* left = w.GetScene().CreateObject("LeftButton");
  auto* leftButton = left->AddComponent<Button>();
  // The driver is given the scene objects that carry the buttons, not the Button components
  // themselves.
  user->accelButton = accel;
  user->leftButton = left;
  InputState& in = w.GetEngine().Input();

  // One row sets some inputs and lists the four values the drive must report a frame later. The
  // press functions capture the test's locals by reference, so the table must not outlive them.
  struct Case {
    const char* what;
    std::function<void()> press;
    float steer, accel, footbrake, handbrake;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0, 0, 0, 0},
      {"up arrow", [&] { in.SetHeld(Key::Up, true); }, 0, 1, 0, 0},
      {"W and D", [&] { in.SetHeld(Key::W, true), in.SetHeld(Key::D, true); }, 1, 1, 0, 0},
      {"S and space", [&] { in.SetHeld(Key::S, true), in.SetHeld(Key::Space, true); }, 0, 0, -1, 1},
      {"left arrow and A count once", [&] { in.SetHeld(Key::Left, true), in.SetHeld(Key::A, true); }, -1, 0,
       0, 0},
      {"on-screen accelerate and left", [&] { accelButton->SetPressed(true), leftButton->SetPressed(true); },
       -1, 1, 0, 0},
      {"gamepad",
       [&] {
         // The brake value of 0.2 must come out as a footbrake of -0.2, because the drive takes
         // braking as negative.
         in.gamepad = {true, 0.4f, 0.7f, 0.2f, false};
       },
       0.4f, 0.7f, -0.2f, 0},
  };
  for (const Case& c : cases) {
    // Keys, gamepad and buttons keep their state between frames, so each is released before the
    // next row. Otherwise the up arrow of one row would still accelerate in the following ones.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) in.SetHeld(static_cast<Key>(k), false);
    in.gamepad = {};
    accelButton->SetPressed(false);
    leftButton->SetPressed(false);
    c.press();
    w.Run(1);
    EXPECT_FLOAT_EQ(car.drive->Steering(), c.steer) << c.what;
    EXPECT_FLOAT_EQ(car.drive->Accel(), c.accel) << c.what;
    EXPECT_FLOAT_EQ(car.drive->Footbrake(), c.footbrake) << c.what;
    EXPECT_FLOAT_EQ(car.drive->Handbrake(), c.handbrake) << c.what;
  }

  // The last row leaves the gamepad steering and accelerating, which would hide what the keys do
  // in the checks below.
  in.gamepad = {};
  in.SetHeld(Key::Up, true);
  // The up arrow stays held, so a zero accelerator can only come from the driver being off.
  user->SetEnabled(false);
  w.Run(1);
  EXPECT_EQ(car.drive->Accel(), 0.0f) << "switched off: no input";
  user->SetEnabled(true);
  user->autoAccelerate = true;
  in.SetHeld(Key::Up, false);
  w.Run(1);
  EXPECT_EQ(car.drive->Accel(), 1.0f) << "auto-accelerate";
  in.SetHeld(Key::Down, true);
  w.Run(1);
  EXPECT_EQ(car.drive->Accel(), 0.0f) << "braking takes over from auto-accelerate";
  // The down arrow is still held at this point, so a driver that went on acting would show as a
  // footbrake of -1.
  car.object->RemoveComponent<UserDriver>();
  w.Run(2);
  EXPECT_EQ(car.drive->Footbrake(), 0.0f) << "removed: no input";
}

TEST(AiDriver, GivesNoInputWhenOffOrRemoved) {
  VehicleWorld w;
  w.AddGround();
  w.AddRoute();
  auto car = w.AddCarOnRoute("Car");
  // Half a second with the driver on, to show that it does accelerate. Without this the zeros
  // checked after switching it off would prove nothing.
  w.Run(30);
  EXPECT_GT(car.drive->Accel(), 0.0f) << "on: it drives off toward its tracker's target";
  car.ai->SetEnabled(false);
  w.Run(1);
  EXPECT_EQ(car.drive->Accel(), 0.0f);
  EXPECT_EQ(car.drive->Steering(), 0.0f);
  car.ai->SetEnabled(true);
  w.Run(1);
  EXPECT_GT(car.drive->Accel(), 0.0f);
  car.object->RemoveComponent<AiDriver>();
  w.Run(2);
  EXPECT_EQ(car.drive->Accel(), 0.0f);
}

TEST(AiDriver, SteersTowardItsTarget) {
  VehicleWorld w;
  w.AddGround();
  auto car = w.AddCar("Car", Vec3(0, 0, 0));
  // There is no route in this world, so the target set by hand is all the driver has to steer by.
  auto* ai = car.object->AddComponent<AiDriver>();
  SceneObject* target = w.GetScene().CreateObject("Goal");
  target->SetPosition(Vec3(40, 0, 40));  // ahead and to the right
  ai->SetTarget(target);
  w.Run(2);
  EXPECT_GT(car.drive->Steering(), 0.0f);
  // The mirror image of the first goal. After two frames the car has hardly left the origin, so
  // the goal now lies to its left and the steering must change sign.
  target->SetPosition(Vec3(-40, 0, 40));
  w.Run(1);
  EXPECT_LT(car.drive->Steering(), 0.0f);
  w.Run(8 * 60);
  // The goal starts about 57 m away, since 40 m ahead and 40 m aside give the root of 3200. Ending
  // within 15 m therefore takes real driving and not just the right first turn.
  EXPECT_LT(glm::length(car.object->Position() - target->Position()), 15.0f) << "it got there";
}

}  // namespace
}  // namespace gr
