/*
 * Fits the showroom to the screen and mirrors the menu's current selection in the scene.
 * ApplyLayout places widgets and labels at once but only stores the camera distances for the car
 * and track stages; Update picks between them each frame. ShowSelection shows the chosen models
 * and turns the turntable, while Caption supplies the subtitle. The selection itself belongs to
 * MenuScript and is only read here. Start must save the title text before the first Update, which
 * compares against it to tell when to leave the labels and camera alone.
 */
#include "content/scenes/showroom_director.hpp"

#include <algorithm>
#include <cmath>

#include "content/scenes/showroom_layout.hpp"
#include "localisation/localizer.hpp"
#include "menu/menu_script.hpp"
#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/mesh.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/follow_camera.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// Depth first, so with duplicate names a match deep under an earlier child wins over a direct
// child that comes later. The root's own name is not tested, and null means no match.
SceneObject* FindBelow(SceneObject& root, const std::string& name) {
  for (SceneObject* c : root.Children()) {
    if (c->Name() == name) return c;
    if (SceneObject* found = FindBelow(*c, name)) return found;
  }
  return nullptr;
}

}  // namespace

// The text doubles as the translation key in Caption, so changing a name here also changes the key
// that is looked up. A value outside the cases gives an empty string.
const char* ShowroomCarName(CarModel model) {
  switch (model) {
    case CarModel::Vaz2107:
      return "VAZ-2107";
    case CarModel::Vaz21099:
      return "VAZ-21099";
    case CarModel::VazNiva:
      return "VAZ-2121 Niva";
    case CarModel::Vaz2108:
      return "VAZ-2108";
    case CarModel::Uaz469:
      return "UAZ-469";
  }
  return "";
}

void ShowroomDirector::Start() {
  if (MenuScript* m = menu.Get())
    if (SceneObject* t = m->GameNameText.Get())
      if (auto* label = t->GetComponent<WorldTextLabel>()) title_ = label->text;
  // Laid out at once, so the first frame is framed; a screen of another size re-lays it.
  ImmediateGui& gui = GetEngine().Gui();
  const int w = gui.ScreenWidth(), h = gui.ScreenHeight();
  // A size not yet known falls back to 1280 x 720. That fallback is what gets remembered, so
  // Update lays out again as soon as a different real size is reported.
  ApplyLayout(w > 0 ? w : 1280, h > 0 ? h : 720);
  ShowSelection();
}

void ShowroomDirector::ApplyLayout(int width, int height) {
  // Remembered before the early return below, so a missing menu does not make Update repeat the
  // layout every frame.
  width_ = width;
  height_ = height;
  const ShowroomLayout layout = LayoutShowroom(width, height);
  if (SceneObject* c = canvas.Get()) {
    if (auto* cv = c->GetComponent<Canvas>()) cv->referenceHeight = layout.canvasReferenceHeight;
    for (const WidgetPlacement& w : layout.widgets)
      if (SceneObject* o = FindBelow(*c, w.name)) Place(o, w.anchor, w.pivot, w.offset, w.size);
  }
  MenuScript* m = menu.Get();
  if (!m) return;
  if (SceneObject* rig = m->CarCameraRig.Get())
    if (auto* camera = rig->GetComponent<Camera>()) camera->fieldOfView = layout.fieldOfView;
  // Tolerates a null object, since either label reference may be empty; an object without a
  // WorldTextLabel is still moved.
  auto placeLabel = [](SceneObject* o, const RigLabelPlacement& p) {
    if (!o) return;
    o->SetLocalPosition(p.localPosition);
    if (auto* label = o->GetComponent<WorldTextLabel>()) label->fontSize = p.fontSize;
  };
  placeLabel(m->GameNameText.Get(), layout.title);
  placeLabel(m->SubtitleText.Get(), layout.subtitle);
  // Only stored: the follow camera gets one of the two sets in Update, depending on the menu's
  // mode.
  carDistance_ = layout.car.distance;
  carHeight_ = layout.car.height;
  carLook_ = layout.car.lookHeight;
  trackDistance_ = layout.track.distance;
  trackHeight_ = layout.track.height;
  trackLook_ = layout.track.lookHeight;
}

std::string ShowroomDirector::Caption() const {
  const MenuScript* m = menu.Get();
  if (!m || m->Models().empty()) return {};
  if (m->Mode() == MenuMode::SelectRace) {
    // The cast turns a negative index into a huge one, so the single upper bound check below
    // rejects it too and the caption stays empty.
    const auto i = static_cast<size_t>(m->SelectedTrackIndex());
    return i < trackTitles.size() ? Localizer::GetTranslation(trackTitles[i]) : std::string();
  }
  const auto i = static_cast<size_t>(m->SelectedCarIndex());
  return i < m->Models().size() ? Localizer::GetTranslation(std::string(ShowroomCarName(m->Models()[i])))
                                : std::string();
}

void ShowroomDirector::ShowSelection() {
  MenuScript* m = menu.Get();
  if (!m) return;
  // The pointers refer to the menu's own references and are used only within this call.
  const Ref<SceneObject>* cars[] = {&m->Vaz2107, &m->Vaz21021, &m->Vaz21099, &m->Vaz2108, &m->Uaz469};
  const Ref<SceneObject>* tracks[] = {&m->Track1, &m->Track2, &m->Track3, &m->Track4,
                                      &m->Track5, &m->Track6, &m->Track7, &m->Track8};
  // The menu's orders: its models and tracks lists, once it has built them.
  SceneObject* selectedCar = nullptr;
  if (!m->Models().empty()) {
    const CarModel chosen = m->Models()[static_cast<size_t>(m->SelectedCarIndex())];
    // Paired with `cars` by position, so both lists must be changed together: for VazNiva,
    // order[1], the object shown is cars[1], Vaz21021.
    const CarModel order[] = {CarModel::Vaz2107, CarModel::VazNiva, CarModel::Vaz21099, CarModel::Vaz2108,
                              CarModel::Uaz469};
    for (int i = 0; i < 5; ++i)
      if (SceneObject* o = cars[i]->Get()) {
        o->SetActive(order[i] == chosen);
        if (order[i] == chosen) selectedCar = o;
      }
  }
  // A track's model only once the tracks are being chosen: from the car stage the map table may
  // show at the edge of a wide screen.
  const int track = m->Mode() == MenuMode::SelectRace ? m->SelectedTrackIndex() : -1;
  // With `track` at -1 no index matches, so all eight models are hidden.
  for (int i = 0; i < 8; ++i)
    if (SceneObject* o = tracks[i]->Get()) o->SetActive(i == track);
  // The car on show turns with the turntable's top.
  if (selectedCar && selectedCar->ChildCount() > 0)
    selectedCar->Child(0)->SetLocalRotation(AngleAxis(restYaw + turned_, kWorldUp));
  // Table and car share the angle `turned_`, and the car adds its fixed `restYaw`: at 90 turned
  // with a rest yaw of 30, the table stands at 90 and the car at 120, so the car never slides on
  // the table.
  if (SceneObject* t = turntable.Get()) t->SetLocalRotation(AngleAxis(turned_, kWorldUp));
}

void ShowroomDirector::Update() {
  ImmediateGui& gui = GetEngine().Gui();
  const int w = gui.ScreenWidth(), h = gui.ScreenHeight();
  // A zero size is ignored and the last layout kept.
  if (w > 0 && h > 0 && (w != width_ || h != height_)) ApplyLayout(w, h);

  // Wrapping keeps the angle small however long the menu stays open: 359 plus a step of 3 becomes
  // 2. A negative frame time counts as zero, so it cannot turn the table back.
  turned_ = std::fmod(turned_ + turnSpeed * std::max(Time().deltaTime, 0.0f), 360.0f);
  ShowSelection();

  MenuScript* m = menu.Get();
  if (!m) return;
  // Once the race is starting the menu owns the labels.
  if (SceneObject* t = m->GameNameText.Get())
    if (auto* label = t->GetComponent<WorldTextLabel>(); label && label->text != title_) return;
  const bool track = m->Mode() == MenuMode::SelectRace;
  if (SceneObject* rig = m->CarCameraRig.Get())
    if (auto* follow = rig->GetComponent<FollowCamera>()) {
      // Set every frame, so a change of stage or a new layout reaches the camera without separate
      // notice.
      follow->distance = track ? trackDistance_ : carDistance_;
      follow->height = track ? trackHeight_ : carHeight_;
      follow->lookHeight = track ? trackLook_ : carLook_;
    }
  const std::string caption = Caption();
  // The label is written only on a change of caption or stage. Caption translates afresh each
  // frame, so a translation that changes is picked up here as well.
  if (caption != caption_ || track != stageIsTrack_) {
    caption_ = caption;
    stageIsTrack_ = track;
    if (SceneObject* s = m->SubtitleText.Get())
      if (auto* label = s->GetComponent<WorldTextLabel>()) label->text = caption;
  }
}

}  // namespace gr
