#include "content/scenes/track_effects_setup.hpp"

#include <algorithm>
#include <string>

#include "content/geometry/mesh_builder.hpp"
#include "content/geometry/track_geometry.hpp"
#include "effects/camera_shake.hpp"
#include "effects/start_lights.hpp"
#include "effects/track_effects.hpp"
#include "platform/ground_marks.hpp"
#include "platform/mesh.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace gr {
namespace {

// What a wheel meets off the asphalt, by the shoulder's texture.
GroundUnder Shoulder(const std::string& texture) {
  if (texture == "snow") return {GroundUnder::Kind::Snow, {0.95f, 0.96f, 1.0f, 1}};
  if (texture == "concrete" || texture == "asphalt") return {GroundUnder::Kind::Road, {}};
  if (texture == "sand") return {GroundUnder::Kind::Loose, {0.86f, 0.77f, 0.58f, 1}};
  if (texture == "dirt") return {GroundUnder::Kind::Loose, {0.56f, 0.45f, 0.33f, 1}};
  if (texture == "grass") return {GroundUnder::Kind::Loose, {0.46f, 0.48f, 0.32f, 1}};
  return {GroundUnder::Kind::Loose, {0.64f, 0.62f, 0.58f, 1}};  // gravel, rock
}

// The start lamps, facing the grid, a red lamp over a green one in each column: a pod of three on
// top of the gantry's beam (clear of the banner, which rises at the start), and a larger pod hung
// under each end of the beam, where a driver on the grid sees it beside the countdown's numbers.
// Slots: 0 the housings, 1 to 3 the red lamps in the order they light, 4 the green lamps.
MeshPtr StartLightsMesh(float halfSpan) {
  MeshBuilder b(5);
  const Quat facing = AngleAxis(90.0f, kWorldUp);
  // pod: centre x, the housing's middle height, lamp radius, spacing of the columns
  auto pod = [&](float cx, float y, float radius, float spacing) {
    const float halfHeight = radius * 2.1f;
    b.Box(0, {cx, y, -0.1f - 0.2f * radius}, {spacing + radius * 1.6f, halfHeight, 0.15f});
    const float face = -0.26f - 0.2f * radius;
    for (int i = 0; i < 3; ++i) {
      const float x = cx + spacing * static_cast<float>(i - 1);
      // Lenses standing just proud of the housing: seen from the grid, a rim 2 cm deep is not.
      b.Disc(static_cast<size_t>(1 + i), {x, y + radius * 1.1f, face - 0.012f}, facing, radius, 12);
      b.Disc(4, {x, y - radius * 1.1f, face - 0.012f}, facing, radius, 12);
      // Visors over the red lamps.
      b.Box(0, {x, y + radius * 2.25f, face - 0.12f}, {radius * 1.2f, 0.025f, 0.14f});
    }
  };
  pod(0.0f, 9.35f, 0.33f, 1.6f);
  // Under the beam, whose underside is 7.9 m up.
  const float sideRadius = 0.45f;
  const float sideSpacing = 1.15f;
  // Just inside the posts (0.25 m thick), clear of the banner over the road.
  const float sideX = std::max(halfSpan - 0.4f - (sideSpacing + 1.6f * sideRadius), 2.5f);
  for (float side : {-1.0f, 1.0f}) pod(side * sideX, 7.85f - sideRadius * 2.1f, sideRadius, sideSpacing);
  return b.Build();
}

MaterialPtr Lamp(const char* name, Color c) {
  MaterialPtr m = MakeMaterial(name, c);
  m->emissive = true;
  m->gloss = 0.8f;
  return m;
}

}  // namespace

void AddTrackEffects(Scene& s, std::shared_ptr<const TrackGeometry> geometry, SceneObject* gantry,
                     SceneObject* cameraRig) {
  SceneObject* effects = s.CreateObject("Effects");
  auto* smoke = s.CreateObject("TyreSmoke", effects)->AddComponent<ParticleSystem>();
  smoke->lift = 0.5f;
  smoke->drag = 1.6f;
  auto* dust = s.CreateObject("Dust", effects)->AddComponent<ParticleSystem>();
  dust->lift = 0.05f;
  dust->drag = 1.1f;
  auto* spray = s.CreateObject("SnowSpray", effects)->AddComponent<ParticleSystem>();
  spray->lift = -7.0f;
  spray->drag = 0.7f;
  spray->capacity = 300;
  auto* marks = s.CreateObject("TyreMarks", effects)->AddComponent<GroundMarks>();

  auto* tyres = effects->AddComponent<TrackEffects>();
  tyres->smoke = smoke;
  tyres->dust = dust;
  tyres->spray = spray;
  tyres->marks = marks;
  const GroundUnder shoulder = Shoulder(geometry->Data().shoulderSurface.texture);
  const GroundUnder terrain = Shoulder(geometry->Data().terrain.texture);
  tyres->groundAt = [geometry, shoulder, terrain](const Vec3& p) {
    const TrackData& d = geometry->Data();
    const TrackGeometry::Nearest n = geometry->NearestRoute(p.x, p.z, d.BarrierOffset() + 3.0f);
    if (n.sample < 0) return terrain.kind == GroundUnder::Kind::Road ? shoulder : terrain;
    return n.lateral <= d.roadWidth * 0.5f + d.kerbWidth ? GroundUnder{} : shoulder;
  };

  if (gantry) {
    std::vector<MaterialPtr> lamps{
        MakeMaterial("StartLightsHousing", {0.07f, 0.07f, 0.08f, 1}),
        Lamp("StartLampRed1", {0.06f, 0.06f, 0.07f, 1}), Lamp("StartLampRed2", {0.06f, 0.06f, 0.07f, 1}),
        Lamp("StartLampRed3", {0.06f, 0.06f, 0.07f, 1}), Lamp("StartLampGreen", {0.06f, 0.06f, 0.07f, 1})};
    SceneObject* panel = s.CreateObject("StartLights", gantry);
    panel->AddComponent<MeshRenderer>(StartLightsMesh(geometry->Data().BarrierOffset() + 1.0f), lamps);
    auto* lights = panel->AddComponent<StartLights>();
    for (int i = 0; i < 3; ++i) lights->red[i] = lamps[static_cast<size_t>(1 + i)];
    lights->green = lamps[4];
    lights->off = {0.06f, 0.06f, 0.07f, 1};
  }
  if (cameraRig) cameraRig->AddComponent<CameraShake>();
}

}  // namespace gr
