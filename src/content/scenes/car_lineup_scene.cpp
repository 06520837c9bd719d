/*
 * Registers a scene builder that lays out a still display of the five car models. BuildLineup sets
 * the sky and floor, instantiates each entry of kLineup from its traffic template, strips the car
 * to its drawing parts, paints it, then aims a fixed camera at the row.
 */
#include "content/scenes/car_lineup_scene.hpp"

#include <vector>

#include "cars/car_painter.hpp"
#include "content/geometry/mesh_builder.hpp"
#include "content/scenes/car_models.hpp"
#include "platform/blob_shadow.hpp"
#include "platform/draw_group.hpp"
#include "platform/engine.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"

namespace gr {
namespace {

struct LineupCar {
  CarModel model;
  CarColor color;
};
// Short to tall, each in its showroom colour.
constexpr LineupCar kLineup[] = {{CarModel::Vaz2108, CarColor::White},
                                 {CarModel::Vaz21099, CarColor::Magenta},
                                 {CarModel::Vaz2107, CarColor::Blue},
                                 {CarModel::VazNiva, CarColor::Red},
                                 {CarModel::Uaz469, CarColor::Green}};
// Centre to centre along the cars' length: the longest profile is 4.20 m, leaving about 0.8 m
// between neighbours.
constexpr float kSpacing = 5.0f;

void BuildLineup(Scene& s) {
  s.Environment().skyTop = {0.55f, 0.62f, 0.72f, 1};
  s.Environment().skyHorizon = {0.86f, 0.87f, 0.88f, 1};
  s.Environment().groundColor = {0.5f, 0.5f, 0.52f, 1};
  s.Environment().fogDensity = 0.0f;
  s.Environment().sunDirection = {0.35f, -0.7f, 0.6f};

  MeshBuilder floor;
  floor.Box(0, {0, -0.05f, 0}, {30.0f, 0.05f, 30.0f});
  s.CreateObject("Floor")->AddComponent<MeshRenderer>(
      floor.Build(), std::vector<MaterialPtr>{MakeMaterial("LineupFloor", {0.62f, 0.62f, 0.64f, 1})});

  // The cars stand in a row across the view, noses to the right.
  const int n = static_cast<int>(std::size(kLineup));
  for (int i = 0; i < n; ++i) {
    const LineupCar& c = kLineup[i];
    // Centres the row on x = 0: five cars stand at -10, -5, 0, 5 and 10.
    const float x = kSpacing * (static_cast<float>(i) - 0.5f * static_cast<float>(n - 1));
    SceneObject* car = s.Instantiate(MakeCarTemplate(c.model, CarTemplateKind::Traffic), {x, 0, 0},
                                     AngleAxis(90.0f, kWorldUp));
    if (!car) continue;
    // Only its drawing stays: the merged mesh and the blob.
    std::vector<Component*> parts;
    for (const auto& comp : car->AllComponents())
      if (comp.get() != car->GetComponent<DrawGroup>() && comp.get() != car->GetComponent<BlobShadow>())
        parts.push_back(comp.get());
    // Removed in a second pass, since removing inside the loop above would change the list being
    // walked.
    for (Component* comp : parts) car->RemoveComponent(comp);
    CarPainter::Paint(c.model, *car, c.color);
  }

  SceneObject* camera = s.CreateObject("Camera");
  const Vec3 eye{0.0f, 3.2f, -30.0f}, at{0.0f, 0.75f, 0.0f};
  camera->SetPositionAndRotation(eye, LookRotation(at - eye));
  // A narrow view from 30 m keeps perspective slight: the outermost cars are about 31.6 m away,
  // the middle one 30 m, so their sizes compare fairly.
  camera->AddComponent<Camera>()->fieldOfView = 26.0f;
}

}  // namespace

void RegisterCarLineupScene(Engine& engine) { engine.RegisterScene("SceneCarLineup", BuildLineup); }

}  // namespace gr
