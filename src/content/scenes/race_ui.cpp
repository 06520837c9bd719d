#include "content/scenes/race_ui.hpp"

#include "effects/fading_text.hpp"
#include "effects/race_audio.hpp"
#include "localisation/localizer.hpp"
#include "platform/map_widget.hpp"
#include "platform/scene_object.hpp"
#include "platform/table_view.hpp"
#include "platform/widgets.hpp"
#include "race/race_hud.hpp"
#include "race/race_manager.hpp"
#include "race/simple_table_view_controller.hpp"
#include "race/touch_layout.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr {
namespace {
const Color kPanel{0.06f, 0.07f, 0.09f, 0.86f};
const Color kButton{0.18f, 0.20f, 0.24f, 0.95f};
const Color kTouch{0.05f, 0.05f, 0.06f, 0.38f};
const Color kIcon{1.0f, 1.0f, 1.0f, 0.85f};

SceneObject* Widget(Scene& s, const char* name, SceneObject* parent, Vec2 anchor, Vec2 pivot, Vec2 offset,
                    Vec2 size) {
  SceneObject* o = s.CreateObject(name, parent);
  auto* r = o->AddComponent<UiRect>();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = pivot;
  r->offset = offset;
  r->size = size;
  return o;
}

// A rectangle stretched over its parent, inset by `inset` (left, top, right, bottom).
SceneObject* Fill(Scene& s, const char* name, SceneObject* parent, Vec4 inset = Vec4(0.0f)) {
  SceneObject* o = s.CreateObject(name, parent);
  auto* r = o->AddComponent<UiRect>();
  r->anchorMin = {0, 0};
  r->anchorMax = {1, 1};
  r->offset = {inset.x, inset.y};
  r->size = {inset.z, inset.w};
  return o;
}

TextLabel* Label(SceneObject* o, const std::string& text, float size, TextAlign align = TextAlign::Center,
                 Color color = {1, 1, 1, 1}) {
  auto* l = o->AddComponent<TextLabel>(text);
  l->fontSize = size;
  l->align = align;
  l->color = color;
  return l;
}

Image* Picture(SceneObject* o, Color color, const char* sprite = "") {
  auto* i = o->AddComponent<Image>();
  i->color = color;
  i->sprite = sprite;
  return i;
}

// A panel button with a caption.
SceneObject* TextButton(Scene& s, const char* name, SceneObject* parent, float y,
                        const std::string& caption) {
  SceneObject* b = Widget(s, name, parent, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, y}, {320, 66});
  Picture(b, kButton, "rounded");
  b->AddComponent<Button>();
  Label(Fill(s, "Text", b), caption, 30);
  return b;
}

// A round on-screen control with an icon; the UserDriver reads its pressed state.
SceneObject* TouchButton(Scene& s, const char* name, SceneObject* parent, Vec2 anchor, Vec2 offset,
                         const char* icon) {
  SceneObject* b = Widget(s, name, parent, anchor, anchor, offset, {150, 150});
  Picture(b, kTouch, "round");
  b->AddComponent<Button>();
  // Drawn only for touch: the keyboard and the gamepad have controls of their own.
  b->AddComponent<TouchControl>();
  Picture(Fill(s, "Icon", b, {40, 40, 40, 40}), kIcon, icon);
  return b;
}
}  // namespace

RaceUi BuildRaceUi(Scene& s, const std::string& title) {
  RaceUi ui;
  ui.canvas = s.CreateObject("Canvas");
  // Laid out for 960 x 720 (4:3) and wider; an upright phone shows the same layout scaled down to
  // its width, with the extra height between the top and bottom rows.
  ui.canvas->AddComponent<Canvas>()->minWidth = 960.0f;
  // Translates every label below when it starts; made first, so it runs before the race set-up.
  ui.canvas->AddComponent<Localizer>();

  // --- heads-up display: read-outs top left, speed at the bottom centre
  ui.lapPositionText = Widget(s, "LapPositionText", ui.canvas, {0, 0}, {0, 0}, {24, 18}, {380, 84});
  Label(ui.lapPositionText, "", 30, TextAlign::Left);
  // The track's name at the top right, under the pause button: clear of the countdown, and of the
  // top banner on screens too narrow to hold both side by side.
  Label(Widget(s, "TrackTitle", ui.canvas, {1, 0}, {1, 0}, {-20, 110}, {420, 30}), title, 22,
        TextAlign::Right, {1, 1, 1, 0.7f});

  // The speed: a dial at the bottom centre with the read-out in its middle, on a dark face that
  // keeps both readable over whatever is behind (the finish hides the dial with the read-out). A
  // needle on the rim turns one degree per km/h from 0 at the lower left, past marks every 20.
  ui.speedText = Widget(s, "SpeedText", ui.canvas, {0.5f, 1}, {0.5f, 1}, {0, -6}, {150, 150});
  Picture(ui.speedText, {0.03f, 0.04f, 0.05f, 0.7f}, "round");
  Label(ui.speedText, "", 24);
  Picture(Fill(s, "SpeedometerRing", ui.speedText), {1, 1, 1, 0.6f}, "ring");
  SceneObject* zero = Widget(s, "SpeedometerZero", ui.speedText, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  zero->SetLocalRotation(AngleAxis(135.0f, kForward));
  constexpr float kRim = 68.0f;  // the marks' and the needle's outer end, from the centre
  for (int kmh = 0; kmh <= 260; kmh += 20) {
    const bool major = kmh % 40 == 0;
    const Vec2 size = major ? Vec2(3.0f, 11.0f) : Vec2(2.0f, 6.0f);
    // Pivoted on the dial's centre, so that turning it sets it round the rim.
    SceneObject* mark = Widget(s, "SpeedMark", zero, {0.5f, 0.5f}, {0.5f, kRim / size.y}, {0, 0}, size);
    mark->SetLocalRotation(AngleAxis(-static_cast<float>(kmh), kForward));
    Picture(mark, {1, 1, 1, major ? 0.85f : 0.6f}, "needle");
  }
  ui.speedometer =
      Widget(s, "Speedometer", zero, {0.5f, 0.5f}, {0.5f, (kRim - 2.0f) / 20.0f}, {0, 0}, {6, 20});
  Picture(ui.speedometer, {1.0f, 0.35f, 0.2f, 0.95f}, "needle");

  ui.buttonPause = Widget(s, "ButtonPause", ui.canvas, {1, 0}, {1, 0}, {-20, 18}, {84, 84});
  Picture(ui.buttonPause, kTouch, "rounded");
  ui.buttonPause->AddComponent<Button>();
  Picture(Fill(s, "Icon", ui.buttonPause, {18, 18, 18, 18}), kIcon, "pause");

  // --- driving controls in the bottom corners, sized for thumbs
  ui.leftButton = TouchButton(s, "LeftButton", ui.canvas, {0, 1}, {28, -28}, "arrow-left");
  ui.rightButton = TouchButton(s, "RightButton", ui.canvas, {0, 1}, {198, -28}, "arrow-right");
  ui.accelButton = TouchButton(s, "AccelButton", ui.canvas, {1, 1}, {-28, -28}, "arrow-up");
  ui.brakeButton = TouchButton(s, "BrakeButton", ui.canvas, {1, 1}, {-198, -28}, "arrow-down");

  // --- respawn: the button has a panel of its own, which the results hide for good
  SceneObject* respawnPanel =
      Widget(s, "RespawnPanel", ui.canvas, {1, 0.5f}, {1, 0.5f}, {-28, -40}, {120, 120});
  ui.respawnButton = Fill(s, "RespawnButton", respawnPanel);
  Picture(ui.respawnButton, {0.95f, 0.55f, 0.1f, 0.85f}, "round");
  ui.respawnButton->AddComponent<Button>();
  Picture(Fill(s, "Icon", ui.respawnButton, {32, 28, 32, 36}), kIcon, "arrow-up");

  // --- lap timer under the lap read-out, the minimap below it
  ui.lapTimerText = Widget(s, "LapTimerText", ui.canvas, {0, 0}, {0, 0}, {24, 104}, {380, 60});
  Label(ui.lapTimerText, "", 22, TextAlign::Left, {1, 1, 1, 0.9f});
  ui.minimap = Widget(s, "Minimap", ui.canvas, {0, 0}, {0, 0}, {24, 172}, {220, 160});
  ui.minimap->AddComponent<MapWidget>();

  // --- sound, and the player's touch layout choices
  ui.canvas->AddComponent<RaceAudio>();
  auto* touch = ui.canvas->AddComponent<TouchLayout>();
  touch->accelButton = ui.accelButton;
  touch->brakeButton = ui.brakeButton;
  touch->leftButton = ui.leftButton;
  touch->rightButton = ui.rightButton;

  // --- pause menu, a little above the middle: clear of the speedometer's ring below it, and
  // narrow enough to leave the read-outs and the map on the left uncovered at 4:3
  ui.menuPanel = Widget(s, "MenuPanel", ui.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -50}, {440, 450});
  Picture(ui.menuPanel, kPanel, "rounded");
  Label(Widget(s, "Title", ui.menuPanel, {0.5f, 0}, {0.5f, 0}, {0, 28}, {400, 60}), "Pause menu", 42);
  ui.buttonResume = TextButton(s, "ButtonResume", ui.menuPanel, -170, "Resume");
  ui.buttonExit = TextButton(s, "ButtonExit", ui.menuPanel, -80, "Exit");
  ui.buttonRestart = TextButton(s, "ButtonRestart", ui.menuPanel, -260, "Restart");
  ui.menuPanel->SetActive(false);

  // --- results: a title, the table of names and times (eight rows without scrolling), OK
  ui.raceResults = Widget(s, "RaceResults", ui.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 620});
  Picture(ui.raceResults, kPanel, "rounded");
  Label(Widget(s, "Title", ui.raceResults, {0.5f, 0}, {0.5f, 0}, {0, 20}, {600, 60}), "Results", 42);
  SceneObject* table = Widget(s, "Table", ui.raceResults, {0.5f, 0}, {0.5f, 0}, {0, 92}, {580, 352});
  auto* tableView = table->AddComponent<TableView>();
  ui.simpleViewController = s.CreateObject("SimpleViewController", ui.raceResults);
  auto* source = ui.simpleViewController->AddComponent<SimpleTableViewController>();
  source->m_tableView = tableView;
  source->m_cellTemplate = MakeResultRowTemplate();
  ui.estimateFootnote =
      Widget(s, "EstimateFootnote", ui.raceResults, {0.5f, 0}, {0.5f, 0}, {0, 448}, {580, 30});
  Label(ui.estimateFootnote, "* still racing: time estimated", 20, TextAlign::Left, {1, 1, 1, 0.75f});
  ui.estimateFootnote->SetActive(false);
  ui.bestTimeText = Widget(s, "BestTimeText", ui.raceResults, {0.5f, 0}, {0.5f, 0}, {0, 480}, {580, 40});
  Label(ui.bestTimeText, "", 28, TextAlign::Center, {1.0f, 0.85f, 0.3f, 1.0f});
  ui.buttonOk = TextButton(s, "ButtonOk", ui.raceResults, -24, "OK");
  ui.buttonRestartResults = TextButton(s, "ButtonRestartResults", ui.raceResults, -24, "Restart");
  // OK and Restart side by side.
  for (auto [button, x] : {std::pair{ui.buttonOk, 150.0f}, std::pair{ui.buttonRestartResults, -150.0f}}) {
    auto* r = button->GetComponent<UiRect>();
    r->offset.x = x;
    r->size.x = 280.0f;
  }
  ui.raceResults->SetActive(false);

  // --- a chased player's warning, at the top between the read-outs
  ui.pursuitWarning = Widget(s, "PursuitWarning", ui.canvas, {0.5f, 0}, {0.5f, 0}, {0, 22}, {380, 54});
  Picture(ui.pursuitWarning, {0.8f, 0.06f, 0.06f, 0.85f}, "rounded");
  Label(ui.pursuitWarning, "Police on your tail!", 30);
  ui.pursuitWarning->SetActive(false);

  // --- the read-outs around the race rules; the race is wired by WireRaceExtras
  ui.hud = ui.canvas->AddComponent<RaceHud>();
  ui.hud->PursuitWarning = ui.pursuitWarning;
  ui.hud->LapTimerText = ui.lapTimerText;
  ui.hud->BestTimeText = ui.bestTimeText;
  ui.hud->EstimateFootnote = ui.estimateFootnote;
  ui.hud->MinimapView = ui.minimap;
  ui.hud->ButtonRestart = ui.buttonRestart;
  ui.hud->ButtonRestartResults = ui.buttonRestartResults;
  return ui;
}

Template MakeRaceTextTemplate() {
  return Template("RaceText", [](Scene& s) {
    SceneObject* o = s.CreateObject("RaceText");
    auto* l = o->AddComponent<WorldTextLabel>();
    l->fontSize = 96.0f;
    l->color = {1.0f, 0.85f, 0.15f, 1.0f};
    o->AddComponent<FadingText>();
    return o;
  });
}

Template MakeResultRowTemplate() {
  return Template("ResultRow", [](Scene& s) {
    SceneObject* row = s.CreateObject("ResultRow");
    auto* rect = row->AddComponent<UiRect>();
    rect->size = {580, 44};
    auto* cell = row->AddComponent<VisibleCounterCell>();
    // The player's own row stands out on a band of its own, drawn first, behind the labels.
    SceneObject* playerMark = s.CreateObject("PlayerMark", row);
    auto* band = playerMark->AddComponent<UiRect>();
    band->anchorMin = {0.0f, 0.0f}, band->anchorMax = {1.0f, 1.0f}, band->offset = {4, 2},
    band->size = {4, 2};
    Picture(playerMark, {0.95f, 0.7f, 0.15f, 0.45f}, "rounded");
    playerMark->SetActive(false);
    cell->m_playerMark = playerMark;
    SceneObject* rank = s.CreateObject("RowNumber", row);
    auto* r = rank->AddComponent<UiRect>();
    r->anchorMin = {0.0f, 0.0f}, r->anchorMax = {0.68f, 1.0f}, r->offset = {16, 0}, r->size = {0, 0};
    cell->m_rowNumberText = Label(rank, "", 28, TextAlign::Left);
    SceneObject* time = s.CreateObject("Time", row);
    auto* t = time->AddComponent<UiRect>();
    t->anchorMin = {0.68f, 0.0f}, t->anchorMax = {0.955f, 1.0f}, t->offset = {0, 0}, t->size = {4, 0};
    cell->m_visibleCountText = Label(time, "", 28, TextAlign::Right, {1.0f, 0.9f, 0.55f, 1.0f});
    // The estimate marker stands in a label of its own beside the time.
    SceneObject* mark = s.CreateObject("EstimateMarker", row);
    auto* m = mark->AddComponent<UiRect>();
    m->anchorMin = {0.955f, 0.0f}, m->anchorMax = {1.0f, 1.0f}, m->offset = {0, 0}, m->size = {0, 0};
    cell->m_estimateMarkerText = Label(mark, "", 28, TextAlign::Left, {1.0f, 0.9f, 0.55f, 1.0f});
    return row;
  });
}

void WireRaceExtras(const RaceUi& ui, RaceManager& race) {
  if (ui.hud) ui.hud->Race = &race;
}

}  // namespace gr
