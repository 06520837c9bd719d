/*
 * Turns each car model into shared meshes and puts together the scene objects of a car from them.
 * A model's profile and its driving figures make one CarBody, whose pieces a builder per model
 * emits into named parts with numbered material slots. Geometry runs that builder once per model
 * and keeps the result, so cars of one model differ only in their own objects and components.
 * MakeCarTemplate fills this cache first and returns a template that calls BuildCar for each car
 * wanted. BuildCar then hangs parts, wheels, colliders, the drive and the drivers on a new object,
 * with extras chosen by the kind of car.
 */
#include "content/scenes/car_models.hpp"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cars/emergency_reverse_movement.hpp"
#include "content/data/car_data.hpp"
#include "content/geometry/car_body.hpp"
#include "content/scenes/colour_materials.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/draw_group.hpp"
#include "platform/mesh.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "race/lap_counter.hpp"

namespace gr {
namespace {

// One body part: its mesh and one material per slot. Painted slots start in primer grey.
struct PartGeometry {
  // Names the scene object that shows the part, and confirms that a part and its simpler twin
  // belong together.
  std::string name;
  // Shared by all cars of the model, so a change to it would show on every one of them.
  MeshPtr mesh;
  // Entry i belongs to submesh i; PartSet::Finish makes the two counts equal.
  std::vector<MaterialPtr> materials;
};

// What BuildCar needs of one model. It lives in the cache inside Geometry and is only read after
// that.
struct ModelGeometry {
  // Name of the object that sits between the car and its body parts.
  std::string paintRoot;
  std::vector<PartGeometry> parts;
  /// The left-hand and the right-hand wheel: each shows its rim outwards.
  MeshPtr wheels[2];
  // Kept after the meshes are built, because BuildCar still asks it for the wheel height, the
  // ground height and the profile.
  CarBody body;
};

// Collects the parts of a model while its pieces are emitted into them.
class PartSet {
 public:
  // Returns the builder of the named part, making the part on first use; for a part that exists,
  // `slots` is ignored. The reference points into a vector, so adding another part may move it:
  // fill one part completely before asking for the next new one, as the builders below do.
  MeshBuilder& Part(const std::string& name, size_t slots) {
    for (auto& p : parts_)
      if (p.name == name) return p.mb;
    // Every slot starts with the canvas material, so one that never gets a Material call still has
    // something to draw with.
    parts_.push_back({name, MeshBuilder(slots), std::vector<MaterialPtr>(slots, GetCarMaterials().canvas)});
    return parts_.back().mb;
  }
  // Sets the material of one slot. The part must have been made by Part before, otherwise this
  // throws std::logic_error, which catches a misspelt part name at once.
  void Material(const std::string& name, size_t slot, const MaterialPtr& m) {
    for (auto& p : parts_)
      if (p.name == name) {
        // A slot past the end lengthens the list and fills the gap with canvas: with 2 entries and
        // slot 4, entries 2 and 3 become canvas and 4 gets `m`.
        if (slot >= p.materials.size()) p.materials.resize(slot + 1, GetCarMaterials().canvas);
        p.materials[slot] = m;
        return;
      }
    throw std::logic_error("no part " + name);
  }
  // Builds the meshes in the order in which the parts were made. Geometry relies on that order
  // when it pairs the parts of two bodies by index.
  std::vector<PartGeometry> Finish() {
    std::vector<PartGeometry> out;
    for (auto& p : parts_) {
      // The mesh is first brought up to the number of materials, then the list is fitted to the
      // mesh's final slot count. Done the other way round, a mesh that grew afterwards would have
      // slots without a material.
      p.mb.EnsureSlots(p.materials.size());
      p.materials.resize(p.mb.SlotCount(), GetCarMaterials().canvas);
      out.push_back({p.name, p.mb.Build(), p.materials});
    }
    return out;
  }

 private:
  struct Pending {
    std::string name;
    MeshBuilder mb;
    std::vector<MaterialPtr> materials;
  };
  // A vector rather than a map, to keep the order of creation; with at most a handful of parts the
  // search by name costs little.
  std::vector<Pending> parts_;
};

// The measures of a model's body, in metres, with z growing towards the nose: zScreen lies ahead
// of zBoot in every profile. Fields that a case leaves out keep the defaults of BodyProfile, as
// the lamps of the 21099 and the 2108 do.
BodyProfile ProfileOf(CarModel model) {
  BodyProfile p;
  switch (model) {
    case CarModel::Vaz2107:  // the upright three-box saloon: flat bonnet and boot, tall glass, chrome
      p = {.length = 4.13f,
           .width = 1.62f,
           .sill = 0.28f,
           .noseY = 0.80f,
           .screenY = 0.90f,
           .bootY = 0.92f,
           .tailY = 0.88f,
           .roofY = 1.43f,
           .zScreen = 0.66f,
           .zRoofFront = 0.2f,
           .zRoofRear = -0.86f,
           .zBoot = -1.12f,
           .roofInset = 0.11f,
           .fourDoors = true,
           .zDoorSplit = -0.24f,
           .noseInset = 0.02f,
           .shoulder = 0.06f,
           .rocker = 0.05f,
           .corner = 0.05f,
           .headlamps = LampStyle::TwinSquare,
           .tailLamps = LampStyle::TwinSquare,
           .bumpers = BumperStyle::Chrome,
           .rims = RimStyle::Hubcap};
      break;
    case CarModel::Vaz21099:  // the wedge saloon: low nose, raked screen, short high boot
      p = {.length = 4.20f,
           .width = 1.64f,
           .sill = 0.26f,
           .noseY = 0.60f,
           .screenY = 0.88f,
           .bootY = 0.98f,
           .tailY = 0.97f,
           .roofY = 1.40f,
           .zScreen = 0.60f,
           .zRoofFront = -0.08f,
           .zRoofRear = -0.92f,
           .zBoot = -1.38f,
           .roofInset = 0.14f,
           .fourDoors = true,
           .zDoorSplit = -0.34f,
           .noseInset = 0.05f,
           .shoulder = 0.08f,
           .rocker = 0.06f,
           .corner = 0.09f};
      // Has to follow the braces above, which replace the whole profile and would reset a value
      // set before them.
      p.rims = RimStyle::Alloy;
      break;
    case CarModel::VazNiva:  // short and tall: upright glass, short overhangs, flared arches
      p = {.length = 3.72f,
           .width = 1.68f,
           .sill = 0.42f,
           .noseY = 0.98f,
           .screenY = 1.06f,
           .bootY = 1.10f,
           .tailY = 1.08f,
           .roofY = 1.64f,
           .zScreen = 0.74f,
           .zRoofFront = 0.26f,
           .zRoofRear = -1.66f,
           .zBoot = -1.76f,
           .roofInset = 0.10f,
           .fourDoors = false,
           .zDoorSplit = -0.5f,
           .noseInset = 0.03f,
           .shoulder = 0.07f,
           .rocker = 0.06f,
           .corner = 0.07f,
           .archFlare = 0.05f,
           .headlamps = LampStyle::Round,
           .tailLamps = LampStyle::TwinSquare};
      break;
    case CarModel::Vaz2108:  // the wedge hatchback: low nose, three doors, long sloping rear glass
      p = {.length = 4.00f,
           .width = 1.62f,
           .sill = 0.26f,
           .noseY = 0.60f,
           .screenY = 0.86f,
           .bootY = 0.92f,
           .tailY = 0.90f,
           .roofY = 1.36f,
           .zScreen = 0.58f,
           .zRoofFront = -0.1f,
           .zRoofRear = -0.88f,
           .zBoot = -1.86f,
           .roofInset = 0.13f,
           .fourDoors = false,
           .zDoorSplit = -0.62f,
           .noseInset = 0.05f,
           .shoulder = 0.08f,
           .rocker = 0.06f,
           .corner = 0.09f};
      p.rims = RimStyle::Alloy;
      break;
    case CarModel::Uaz469:  // the open jeep: slab sides, front wings, framed screen, hoops over the tub
      p = {.length = 4.03f,
           .width = 1.78f,
           .sill = 0.50f,
           .noseY = 1.14f,
           .screenY = 1.16f,
           .bootY = 1.18f,
           .tailY = 1.18f,
           .roofY = 1.95f,
           .zScreen = 0.74f,
           .zRoofFront = 0.2f,
           .zRoofRear = -1.5f,
           .zBoot = -1.9f,
           .roofInset = 0.05f,
           .fourDoors = true,
           .zDoorSplit = -0.36f,
           .noseInset = 0.0f,
           .shoulder = 0.03f,
           .rocker = 0.03f,
           .corner = 0.03f,
           .headlamps = LampStyle::Round,
           .tailLamps = LampStyle::Round,
           .bumpers = BumperStyle::Steel,
           .rims = RimStyle::Steel,
           .openTop = true,
           .wings = true};
      break;
  }
  return p;
}

// The saloon in separate panels: chassis, bonnet, boot, four doors, front and rear. Slot numbers
// are sparse here: the chassis has 27 slots but uses 0, 2 and 26, with the paint in the last one.
// The count given to Part is the highest slot plus one.
std::vector<PartGeometry> BuildVaz2107(const CarBody& b) {
  const auto& m = GetCarMaterials();
  PartSet s;
  auto& chassis = s.Part("chassis_hi", 27);
  b.MiddleShell(chassis, 26);
  b.Roof(chassis, 26);
  b.Pillars(chassis, 26);
  b.Glass(chassis, 0);
  b.SideTrim(chassis, 2);
  b.Mirrors(chassis, 2);
  s.Material("chassis_hi", 26, m.paint);
  s.Material("chassis_hi", 0, m.glass);
  s.Material("chassis_hi", 2, m.chrome);
  b.Bonnet(s.Part("bonnet_ok", 5), {0, 1, 2, 3, 4});
  // The bonnet is spread over five slots and the boot over four, so each of them needs the paint;
  // one left out would stay canvas.
  for (size_t i = 0; i < 5; ++i) s.Material("bonnet_ok", i, m.paint);
  b.BootLid(s.Part("boot_ok", 4), {0, 1, 2, 3});
  for (size_t i = 0; i < 4; ++i) s.Material("boot_ok", i, m.paint);
  const char* doors[4] = {"door_lf_ok", "door_lr_ok", "door_rf_ok", "door_rr_ok"};
  for (int d = 0; d < 4; ++d) {
    auto& door = s.Part(doors[d], 7);
    // The index gives the place: 0 and 1 are on the left (-1), 2 and 3 on the right (1), and an
    // even index is a front door. So d = 2 is side 1, which 0, matching "door_rf_ok". The names
    // above must keep this order.
    int side = d < 2 ? -1 : 1, which = d % 2;
    b.Door(door, 6, side, which);
    b.DoorHandle(door, 0, side, which);
    s.Material(doors[d], 6, m.paint);
    s.Material(doors[d], 0, m.chrome);
  }
  auto& front = s.Part("pered", 19);
  b.FrontShell(front, 18);
  b.Headlights(front, 0);
  b.Grille(front, 1);
  b.FrontBumper(front, 2, 0.12f);
  b.Indicators(front, 3);
  s.Material("pered", 18, m.paint);
  s.Material("pered", 0, m.headlight);
  s.Material("pered", 1, m.chrome);
  s.Material("pered", 2, m.chrome);
  s.Material("pered", 3, m.indicator);
  auto& rear = s.Part("zad", 25);
  b.RearShell(rear, 24);
  b.TailLights(rear, 0);
  b.RearBumper(rear, 1, 0.12f);
  b.Plates(rear, 2);
  s.Material("zad", 24, m.paint);
  s.Material("zad", 0, m.tailLight);
  s.Material("zad", 1, m.chrome);
  s.Material("zad", 2, m.plate);
  return s.Finish();
}

// Groups the pieces differently from the 2107: front and middle shells share a part with the
// bumpers and mirrors, while glass, roof and pillars form a second one. The paint sits in slot 0
// of some parts and slot 1 of others, so look at the Material calls before moving a piece.
std::vector<PartGeometry> BuildVaz21099(const CarBody& b) {
  const auto& m = GetCarMaterials();
  PartSet s;
  auto& body = s.Part("VAZ 21099", 4);
  b.FrontShell(body, 0);
  b.MiddleShell(body, 0);
  b.FrontBumper(body, 1, 0.16f);
  b.RearBumper(body, 1, 0.16f);
  b.Mirrors(body, 1);
  b.Grille(body, 2);
  b.Plates(body, 3);
  s.Material("VAZ 21099", 0, m.paint);
  s.Material("VAZ 21099", 1, m.blackTrim);
  s.Material("VAZ 21099", 2, m.blackTrim);
  s.Material("VAZ 21099", 3, m.plate);
  auto& cabin = s.Part("VAZ 210910", 2);
  b.Glass(cabin, 0);
  b.Roof(cabin, 1);
  b.Pillars(cabin, 1);
  s.Material("VAZ 210910", 0, m.glass);
  s.Material("VAZ 210910", 1, m.paint);
  auto& bonnet = s.Part("VAZ 210990", 2);
  b.Headlights(bonnet, 0);
  b.Bonnet(bonnet, {1});
  s.Material("VAZ 210990", 0, m.headlight);
  s.Material("VAZ 210990", 1, m.paint);
  auto& left = s.Part("VAZ 210993", 1);
  // Both doors of a side go into one part and one slot, so they are a single object in the scene,
  // unlike the doors of the 2107.
  b.Door(left, 0, -1, 0);
  b.Door(left, 0, -1, 1);
  s.Material("VAZ 210993", 0, m.paint);
  auto& right = s.Part("VAZ 210994", 1);
  b.Door(right, 0, 1, 0);
  b.Door(right, 0, 1, 1);
  s.Material("VAZ 210994", 0, m.paint);
  b.BootLid(s.Part("VAZ 210995", 1), {0});
  s.Material("VAZ 210995", 0, m.paint);
  auto& rear = s.Part("VAZ 210999", 2);
  b.RearShell(rear, 0);
  b.TailLights(rear, 1);
  s.Material("VAZ 210999", 0, m.paint);
  s.Material("VAZ 210999", 1, m.tailLight);
  return s.Finish();
}

// The whole body is one part, with one slot per material, so every painted piece must be emitted
// into slot 1. It has a single door a side (which = 0), and a tail panel in place of a boot lid.
std::vector<PartGeometry> BuildVazNiva(const CarBody& b) {
  const auto& m = GetCarMaterials();
  PartSet s;
  auto& car = s.Part("Car", 6);
  b.Glass(car, 0);
  b.FrontShell(car, 1);
  b.MiddleShell(car, 1);
  b.RearShell(car, 1);
  b.Bonnet(car, {1});
  b.Door(car, 1, -1, 0);
  b.Door(car, 1, 1, 0);
  b.Roof(car, 1);
  b.Pillars(car, 1);
  b.ArchFlares(car, 1);
  b.TailPanel(car, 1);
  b.FrontBumper(car, 2, 0.16f);
  b.RearBumper(car, 2, 0.16f);
  b.Grille(car, 2);
  b.Mirrors(car, 2);
  b.Headlights(car, 3);
  b.TailLights(car, 4);
  b.Plates(car, 5);
  s.Material("Car", 0, m.glass);
  s.Material("Car", 1, m.paint);
  s.Material("Car", 2, m.blackTrim);
  s.Material("Car", 3, m.headlight);
  s.Material("Car", 4, m.tailLight);
  s.Material("Car", 5, m.plate);
  return s.Finish();
}

// Body, bonnet and boot are separate parts, and the doors belong to the body. The names are held
// in strings because each is needed again for every Material call, where a mismatch would throw.
std::vector<PartGeometry> BuildVaz2108(const CarBody& b) {
  const auto& m = GetCarMaterials();
  PartSet s;
  const std::string bodyName = "VAZ_2108_BODY_LODA", bonnetName = "VAZ_2108_KIT00_BONNET_LODA",
                    bootName = "VAZ_2108_KIT00_BOOT_LODA";
  auto& body = s.Part(bodyName, 5);
  b.Glass(body, 0);
  b.FrontShell(body, 1);
  b.MiddleShell(body, 1);
  b.RearShell(body, 1);
  b.Door(body, 1, -1, 0);
  b.Door(body, 1, 1, 0);
  b.Roof(body, 1);
  b.Pillars(body, 1);
  b.FrontBumper(body, 2, 0.16f);
  b.RearBumper(body, 2, 0.16f);
  b.Grille(body, 2);
  b.Mirrors(body, 2);
  b.TailLights(body, 3);
  b.Plates(body, 4);
  s.Material(bodyName, 0, m.glass);
  s.Material(bodyName, 1, m.paint);
  s.Material(bodyName, 2, m.blackTrim);
  s.Material(bodyName, 3, m.tailLight);
  s.Material(bodyName, 4, m.plate);
  auto& bonnet = s.Part(bonnetName, 2);
  b.Headlights(bonnet, 0);
  b.Bonnet(bonnet, {1});
  s.Material(bonnetName, 0, m.headlight);
  s.Material(bonnetName, 1, m.paint);
  auto& boot = s.Part(bootName, 3);
  // Side 0 is neither the left (-1) nor the right (1) flank: this handle goes with the boot.
  b.DoorHandle(boot, 0, 0, 0);
  b.TailPanel(boot, 1);
  b.Spoiler(boot, 2);
  s.Material(bootName, 0, m.blackTrim);
  s.Material(bootName, 1, m.paint);
  s.Material(bootName, 2, m.paint);
  return s.Finish();
}

// One part again, but the roof and the interior go into the black trim slot, so they do not take
// the paint as the roofs of the other models do.
std::vector<PartGeometry> BuildUaz469(const CarBody& b) {
  const auto& m = GetCarMaterials();
  PartSet s;
  auto& body = s.Part("UAZ469Body", 5);
  b.FrontShell(body, 0);
  b.Wings(body, 0);
  b.MiddleShell(body, 0);
  b.RearShell(body, 0);
  b.Bonnet(body, {0});
  for (int side : {-1, 1})
    for (int which : {0, 1}) b.Door(body, 0, side, which);
  b.Pillars(body, 0);
  b.TailPanel(body, 0);
  b.Glass(body, 1);
  b.Roof(body, 2);
  b.Interior(body, 2);
  b.FrontBumper(body, 2, 0.2f);
  b.RearBumper(body, 2, 0.14f);
  b.Grille(body, 2);
  b.SpareWheel(body, 2);
  b.Mirrors(body, 2);
  b.Headlights(body, 3);
  b.TailLights(body, 4);
  s.Material("UAZ469Body", 0, m.paint);
  s.Material("UAZ469Body", 1, m.glass);
  s.Material("UAZ469Body", 2, m.blackTrim);
  s.Material("UAZ469Body", 3, m.headlight);
  s.Material("UAZ469Body", 4, m.tailLight);
  return s.Finish();
}

// Returns the finished geometry of a model, building it on the first call. The reference stays
// valid for the rest of the program, since nothing is erased and a std::map does not move its
// entries when others are added.
const ModelGeometry& Geometry(CarModel model) {
  // Built once per model; every copy of a template shares the meshes.
  static std::map<CarModel, ModelGeometry> cache;
  auto it = cache.find(model);
  if (it != cache.end()) return it->second;
  const VehicleTuning& t = GameVehicleTuning(model);
  CarBody body(ProfileOf(model), t);
  // Run twice below, for the full body and the simpler one. The jeep leaves the switch and is
  // built after it. A value outside the enum would take the same path but never reach the cache,
  // because PaintRootName throws for it.
  auto build = [model](const CarBody& b) {
    switch (model) {
      case CarModel::Vaz2107:
        return BuildVaz2107(b);
      case CarModel::Vaz21099:
        return BuildVaz21099(b);
      case CarModel::VazNiva:
        return BuildVazNiva(b);
      case CarModel::Vaz2108:
        return BuildVaz2108(b);
      case CarModel::Uaz469:
        break;
    }
    return BuildUaz469(b);
  };
  std::vector<PartGeometry> parts = build(body);
  // Each part with the simpler body's version of it (the same pieces, so the same parts and
  // slots), where that has fewer triangles.
  const std::vector<PartGeometry> simpler = build(body.Simpler());
  // Pairing by index works because each builder makes the same parts in the same order whatever
  // body it is given.
  for (size_t i = 0; i < parts.size() && i < simpler.size(); ++i) {
    const Mesh& full = *parts[i].mesh;
    size_t fullTriangles = 0, simpleTriangles = 0;
    // Three indices make a triangle, so a slot with 12 indices counts as 4.
    for (const auto& slot : full.submeshes) fullTriangles += slot.size() / 3;
    for (const auto& slot : simpler[i].mesh->submeshes) simpleTriangles += slot.size() / 3;
    // A simpler mesh that saves no triangles is not linked, and the name check keeps a part from
    // ever being paired with a different one.
    if (simpler[i].name != parts[i].name || simpleTriangles >= fullTriangles) continue;
    // The link goes into a copy of the full mesh, which then replaces it in the part. `full`
    // refers to the mesh being replaced, so it must not be used after the assignment.
    auto withSimpler = std::make_shared<Mesh>(full);
    withSimpler->simpler = simpler[i].mesh;
    parts[i].mesh = std::move(withSimpler);
  }
  // Half widths in metres: 0.12 gives the jeep tyres 24 cm wide, the Niva gets 21 cm and the
  // others 19 cm.
  const float tyreHalfWidth = model == CarModel::Uaz469    ? 0.12f
                              : model == CarModel::VazNiva ? 0.105f
                                                           : 0.095f;
  // The wheel made with -1 comes first and the one with 1 second; BuildCar picks between them with
  // i % 2, so this order must stay.
  ModelGeometry g{PaintRootName(model),
                  std::move(parts),
                  {CarBody::WheelMesh(t.wheelRadius, tyreHalfWidth, body.Profile().rims, -1.0f),
                   CarBody::WheelMesh(t.wheelRadius, tyreHalfWidth, body.Profile().rims, 1.0f)},
                  body};
  return cache.emplace(model, std::move(g)).first->second;
}

// Made when first asked for and then shared by all police cars. Nothing is put into slot 2, yet it
// counts, so a material list for this mesh needs five entries. Slot 3 is the lamp on the left
// (-x), slot 4 the one on the right.
MeshPtr LightBarMesh() {
  static MeshPtr mesh = [] {
    MeshBuilder mb(5);
    mb.Box(0, {0, 0.04f, 0}, {0.55f, 0.035f, 0.12f});
    mb.Box(1, {-0.45f, 0.0f, 0}, {0.03f, 0.02f, 0.1f});
    mb.Box(1, {0.45f, 0.0f, 0}, {0.03f, 0.02f, 0.1f});
    mb.Box(3, {-0.28f, 0.1f, 0}, {0.22f, 0.06f, 0.1f});
    mb.Box(4, {0.28f, 0.1f, 0}, {0.22f, 0.06f, 0.1f});
    return mb.Build();
  }();
  return mesh;
}

// Makes one car in `scene` and returns its top object. Every kind gets the body, colliders, drive,
// both drivers and the route tracker; police cars add the light bar, race cars the lap counter and
// the emergency reverse. Meshes come from the cache, so a further car of a model builds no body
// geometry.
SceneObject* BuildCar(Scene& scene, CarModel model, CarTemplateKind kind) {
  const ModelGeometry& g = Geometry(model);
  const CarAiData& aiData = GameCarAi(model);
  const VehicleTuning& t = GameVehicleTuning(model);
  const auto& mats = GetCarMaterials();

  SceneObject* car = scene.CreateObject(CarModelName(model));
  // Drawn as one merged mesh (the parts stay as they are for painting), with a blob under it
  // where there is no shadow map.
  car->AddComponent<DrawGroup>();
  auto* blob = car->AddComponent<BlobShadow>();
  // The blob reaches a quarter further than the chassis box each way: a half width of 0.8 m gives
  // 1.0 m.
  blob->halfSize = Vec2(t.halfExtents.x, t.halfExtents.z) * 1.25f;
  blob->drop = t.halfExtents.y;
  // Only the body parts go under this root. Wheels and light bar are children of the car itself,
  // which keeps them out of whatever is done to the paint root.
  SceneObject* root = scene.CreateObject(g.paintRoot, car);
  for (auto& part : g.parts)
    scene.CreateObject(part.name, root)->AddComponent<MeshRenderer>(part.mesh, part.materials);

  // The body takes its mass and centre of mass from the drive's tuning; its shape is the chassis
  // box and, above it, the greenhouse, so that cars meet roof to roof and one on its back lies on
  // its roof rather than sinking into the road.
  car->AddComponent<RigidBody>(t.mass);
  car->AddComponent<BoxCollider>(t.halfExtents, t.ChassisCenter());
  const BodyProfile& p = g.body.Profile();
  const float boxTop = t.ChassisCenter().y + t.halfExtents.y;
  if (p.roofY > boxTop + 0.1f) {
    // Across, the box is the body less the roof's inset on each side; along, it runs from zBoot to
    // zScreen. For the 2107 that is a half width of 0.81 - 0.11 = 0.70 m and a half length of 0.5
    // * (0.66 + 1.12) = 0.89 m, centred at z = -0.23.
    Vec3 half{p.width * 0.5f - p.roofInset, 0.5f * (p.roofY - boxTop), 0.5f * (p.zScreen - p.zBoot)};
    car->AddComponent<BoxCollider>(half, Vec3(0.0f, boxTop + half.y, 0.5f * (p.zScreen + p.zBoot)));
  }
  auto* drive = car->AddComponent<VehicleDrive>(t);
  const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
  for (int i = 0; i < 4; ++i) {
    // Even indices are on the left, and the first two are at the front: i = 1 gives +trackHalf and
    // +wheelbaseHalf, i = 2 gives both negative. Names, positions, the two wheel meshes and
    // wheelObjects all share this index, so they must be reordered together.
    float x = (i % 2 == 0 ? -1.0f : 1.0f) * t.trackHalf;
    float z = (i < 2 ? 1.0f : -1.0f) * t.wheelbaseHalf;
    SceneObject* w = scene.CreateObject(wheelNames[i], car);
    w->SetLocalPosition({x, g.body.WheelCentreY(), z});
    auto* r = w->AddComponent<MeshRenderer>(g.wheels[i % 2], std::vector<MaterialPtr>{mats.tyre, mats.rim});
    r->castShadow = false;
    drive->wheelObjects[i] = w;
  }
  if (kind == CarTemplateKind::Police) {
    SceneObject* bar = scene.CreateObject("SirenLights", car);
    // Just 1 cm above the roof, and halfway between its front and rear edges: for the 2107, z =
    // 0.5 * (0.2 - 0.86) = -0.33.
    bar->SetLocalPosition({0.0f, g.body.GroundY() + g.body.Profile().roofY + 0.01f,
                           0.5f * (g.body.Profile().zRoofFront + g.body.Profile().zRoofRear)});
    // The list follows the slots of LightBarMesh: base, feet, the empty slot 2, then blue and red.
    // Canvas only holds the place of slot 2; without it the lamps would get the wrong colours.
    bar->AddComponent<MeshRenderer>(
        LightBarMesh(),
        std::vector<MaterialPtr>{mats.sirenBase, mats.chrome, mats.canvas, mats.sirenBlue, mats.sirenRed});
  }

  auto* ai = car->AddComponent<AiDriver>();
  // Speed and caution in corners are set per model, while the character ranges and the catch-up
  // are common to all cars.
  ai->speedFactor = aiData.speedFactor;
  ai->cornerCaution = aiData.cornerCaution;
  ai->characterRanges = GameAiDrivers().character;
  ai->catchUp = GameAiDrivers().catchUp;
  // The car carries both drivers, but the user's starts switched off, so a new car does not listen
  // to the player until this one is enabled.
  car->AddComponent<UserDriver>()->SetEnabled(false);
  car->AddComponent<RouteTracker>();
  // Traffic and police cars follow the route too, but have no laps to count.
  if (kind == CarTemplateKind::Race) {
    car->AddComponent<LapCounter>();
    car->AddComponent<EmergencyReverseMovement>();
  }
  return car;
}

}  // namespace

// These are object names, not titles for the player, and they need not resemble the model: the
// Niva's is "Vaz21021". Throws std::out_of_range for a value outside the enum.
const char* PaintRootName(CarModel model) {
  switch (model) {
    case CarModel::Vaz2107:
      return "VAZ2107";
    case CarModel::Vaz21099:
      return "Car VAZ 21099 N050810";
    case CarModel::VazNiva:
      return "Vaz21021";
    case CarModel::Vaz2108:
      return "Lada_2108_Sport";
    case CarModel::Uaz469:
      return "UAZ469Model";
  }
  throw std::out_of_range("no car model " + std::to_string(static_cast<int>(model)));
}

// The suffix tells templates of one model apart; race cars have none, and the car object itself is
// named after the model alone.
Template MakeCarTemplate(CarModel model, CarTemplateKind kind) {
  std::string name = CarModelName(model);
  if (kind == CarTemplateKind::Traffic) name += " (traffic)";
  if (kind == CarTemplateKind::Police) name += " (police)";
  Geometry(model);  // build the meshes now, not in the middle of a race
  // Model and kind are captured by value, so the template can be used long after this call has
  // returned.
  return Template(name, [model, kind](Scene& scene) { return BuildCar(scene, model, kind); });
}

// The position in the array identifies the model for anyone who indexes it, and it is not the
// order used in ProfileOf: 0 is the 21099 and 1 the 2107. The first call builds the body meshes of
// all five models; later ones find them in the cache.
std::array<Template, 5> MakeRaceCarTemplates() {
  return {MakeCarTemplate(CarModel::Vaz21099), MakeCarTemplate(CarModel::Vaz2107),
          MakeCarTemplate(CarModel::VazNiva), MakeCarTemplate(CarModel::Vaz2108),
          MakeCarTemplate(CarModel::Uaz469)};
}

}  // namespace gr
