/*
 * Fills a scene with a fixed set of objects, so that each kind of drawing has something to show.
 * Box does the work for the solid things: it makes an object, places it and gives it a mesh built
 * by BoxMesh with one material. BuildRenderTestScene then adds a camera, a label in the world and
 * a canvas whose widgets are created as its children. RegisterRenderTestScene hands that builder
 * to the engine, which can run it by the scene's name.
 */
#include "platform/render/render_test_scene.hpp"

#include <memory>

#include "platform/engine.hpp"
#include "platform/material.hpp"
#include "platform/mesh.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// An axis-aligned box with outward normals and one unit of texture per world unit.
std::shared_ptr<Mesh> BoxMesh(const Vec3& half) {
  auto m = std::make_shared<Mesh>();
  m->submeshes.resize(1);
  const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& f : n) {
    // The first edge direction must not be parallel to the normal, or the cross product below is
    // zero; hence X for top and bottom and Y for the sides.
    Vec3 u = std::abs(f.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(f, u);
    auto base = static_cast<uint32_t>(m->vertices.size());
    const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& c : s) {
      // Normal plus or minus both edge directions is a corner of the cube from -1 to 1, then
      // stretched by `half`: for the +X face, corner (-1, 1) gives (1, -1, 1).
      Vec3 p = (f + u * c[0] + v * c[1]) * half;
      // The texture coordinates are plain distances along the face, so a large box repeats its
      // texture instead of stretching it.
      m->vertices.push_back({p, f, Vec2(glm::dot(p, u), glm::dot(p, v))});
    }
    // Each face has four vertices of its own, as a shared corner could carry only one normal. The
    // triangles run counter-clockwise seen from outside.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->submeshes[0].push_back(base + i);
  }
  m->ComputeBounds();
  return m;
}

SceneObject* Box(Scene& s, const char* name, const Vec3& pos, const Vec3& half, MaterialPtr mat) {
  SceneObject* o = s.CreateObject(name);
  o->SetPosition(pos);
  o->AddComponent<MeshRenderer>(BoxMesh(half), std::vector<MaterialPtr>{std::move(mat)});
  return o;
}

}  // namespace

void BuildRenderTestScene(Scene& s) {
  auto& env = s.Environment();
  env.fogDensity = 0.004f;

  // Centre at -0.5 and half height 0.5 put the top at exactly 0, the level the other objects stand
  // on.
  SceneObject* ground =
      Box(s, "Ground", {0, -0.5f, 0}, {200, 0.5f, 200}, MakeMaterial("Grass", Color(1.0f), "grass"));
  ground->GetComponent<MeshRenderer>()->castShadow = false;
  // The top lies at 0.01 + 0.02 = 0.03, just above the ground; at equal height the two surfaces
  // would flicker.
  Box(s, "Road", {0, 0.01f, 20}, {4, 0.02f, 40}, MakeMaterial("Asphalt", Color(1.0f), "asphalt"));
  Box(s, "RedBox", {-4, 1, 12}, {1, 1, 1}, MakeMaterial("Red", Color(0.9f, 0.15f, 0.1f, 1)));
  Box(s, "BlueBox", {4, 1.5f, 16}, {1.2f, 1.5f, 1.2f}, MakeMaterial("Blue", Color(0.15f, 0.3f, 0.9f, 1)));
  // Spans x from -5 to -4 and so meets the road's edge at -4.
  Box(s, "Kerb", {-4.5f, 0.1f, 24}, {0.5f, 0.1f, 8}, MakeMaterial("Kerb", Color(1.0f), "kerb"));
  // An alpha of 0.35 sends this one through the blended pass, and it stands nearer to the camera
  // than the coloured boxes.
  Box(s, "Glass", {0, 1.5f, 9}, {1.5f, 1.5f, 0.1f}, MakeMaterial("Glass", Color(0.6f, 0.9f, 1.0f, 0.35f)));
  // About 400 units from the camera, where the fog set above has the most effect.
  Box(s, "FarBox", {0, 5, 400}, {5, 5, 5}, MakeMaterial("Far", Color(0.5f, 0.5f, 0.5f, 1)));

  SceneObject* cam = s.CreateObject("Main Camera");
  cam->SetPosition({0, 4, -2});
  // The direction is target minus position, (0, -2.5, 16): ahead and slightly down. The position
  // has to be repeated here if the camera is moved.
  cam->SetRotation(LookRotation(Vec3(0, 1.5f, 14) - Vec3(0, 4, -2)));
  cam->AddComponent<Camera>();

  SceneObject* title = s.CreateObject("WorldTitle");
  // The blue box ends at height 3, so the label floats 1.5 units above it.
  title->SetPosition({4, 4.5f, 16});
  title->AddComponent<WorldTextLabel>("Garage Racer");

  SceneObject* canvasObj = s.CreateObject("Canvas");
  canvasObj->AddComponent<Canvas>();
  SceneObject* label = s.CreateObject("TitleText", canvasObj);
  Place(label, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 70}, {600, 50});
  // Latin and Cyrillic in one string, so the font has to supply both.
  label->AddComponent<TextLabel>("Render test / Проверка")->fontSize = 36.0f;

  SceneObject* button = s.CreateObject("ButtonTest", canvasObj);
  Place(button, {1, 1}, {1, 1}, {-30, -30}, {200, 80});
  button->AddComponent<Image>()->color = Color(0.9f, 0.55f, 0.1f, 1);
  SceneObject* caption = s.CreateObject("Text", button);
  auto* cr = caption->AddComponent<UiRect>();
  cr->anchorMin = {0, 0};
  cr->anchorMax = {1, 1};
  cr->size = {0, 0};
  caption->AddComponent<TextLabel>("Press");
  button->AddComponent<Button>();

  SceneObject* toggle = s.CreateObject("ToggleTest", canvasObj);
  Place(toggle, {0, 1}, {0, 1}, {30, -30}, {260, 50});
  auto* t = toggle->AddComponent<Toggle>();
  t->label = "Pursuit";
  t->SetIsOnWithoutNotify(true);

  SceneObject* dropdown = s.CreateObject("DropdownTest", canvasObj);
  Place(dropdown, {0, 1}, {0, 1}, {30, -100}, {260, 50});
  auto* dd = dropdown->AddComponent<Dropdown>();
  dd->options = {"Red", "Blue", "Green"};

  SceneObject* input = s.CreateObject("InputTest", canvasObj);
  Place(input, {0, 1}, {0, 1}, {30, -170}, {260, 50});
  input->AddComponent<TextInput>()->SetText("Player");

  SceneObject* rich = s.CreateObject("RichTest", canvasObj);
  Place(rich, {0, 0}, {0, 0}, {20, 20}, {400, 80});
  // Covers bold, a colour tag and a line break in one text.
  auto* rl = rich->AddComponent<RichTextLabel>("<b>Lap</b> 1/3\nPosition <color=#FFD000>4</color>/4");
  rl->align = TextAlign::Left;
  rl->fontSize = 28.0f;
}

void RegisterRenderTestScene(Engine& engine) { engine.RegisterScene(kRenderTestScene, BuildRenderTestScene); }

}  // namespace gr
