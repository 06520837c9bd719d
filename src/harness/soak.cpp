/*
 * Plays many random races in a row and checks each one from the garage menu to the results table.
 * For each race it draws a choice, enters it through the menu's own widgets (or writes the race
 * settings directly when there is no menu), drives with the autopilot, checks results and table,
 * and leaves by the OK button. Failures are collected as texts in one shared list, and later
 * stages are skipped when an earlier one has filled it. A failed race brings the menu back afresh,
 * so the rest of the soak goes on. The exit code tells whether any race failed.
 */
#include "harness/soak.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "cars/car_catalogue.hpp"
#include "harness/headless_race.hpp"
#include "menu/menu_script.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/table_view.hpp"
#include "platform/vehicle/route_tracker.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/widgets.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/simple_table_view_controller.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr {
namespace {

// Names that a format string or a careless copy would garble.
const char* const kNames[] = {
    "Player",
    "\"quoted\"",
    "it's",
    "{0}",
    "{1}{0}{}",
    "{:>10}",
    "100% {0}",
    "%s%d%n",
    "Игрок",
    "Водитель №1",
    "名前",
    "tab\there",
    "",
    " ",
    "\\back\\slash",
    "<b>bold</b>",
    "a'); DROP TABLE settings;--",
};

// The position in this list is the menu's track index as well, because ChooseInMenu compares it
// with SelectedTrackIndex. Reordering it would make the soak pick one track and expect another.
const char* const kTrackScenes[] = {"SceneRodnyeProstory", "SceneDesert",       "SceneMountain",
                                    "SceneSnowHills",      "SceneAmazingField", "ScenePlato",
                                    "SceneKraya",          "SceneDistantTown"};

const char* const kModelNames[] = {"", "Vaz2107", "Vaz21099", "VazNiva", "Vaz2108", "Uaz469"};
// Colours are drawn as 1 to 6 and index this list directly, hence the blank first entry. The words
// must match the menu's option texts, which ChooseInMenu searches for them.
const char* const kColorNames[] = {"", "Red", "Blue", "Magenta", "White", "Black", "Green"};

// What the soak means to race. On the menu path, laps, racers and name are overwritten with what
// the widgets really hold, so later checks compare against the settings handed over.
struct Choice {
  int trackIndex = 0;
  int carIndex = 0;  // in the showroom's order
  CarModel model = CarModel::Vaz2107;
  CarColor color = CarColor::Red;
  int laps = 1;
  int racers = 1;
  std::string name;
  bool pursuit = false;
};

std::string Describe(const Choice& c) {
  // The name goes in as an argument and not as part of the format string, so braces in it print as
  // they are.
  return fmt::format("{}, {} lap{}, {} racer{}, {} {}, pursuit {}, name \"{}\"", kTrackScenes[c.trackIndex],
                     c.laps, c.laps == 1 ? "" : "s", c.racers, c.racers == 1 ? "" : "s",
                     kModelNames[static_cast<int>(c.model)], kColorNames[static_cast<int>(c.color)],
                     c.pursuit ? "on" : "off", c.name);
}

// A "VmRSS:"-style line of /proc/self/status in megabytes; 0 where there is none.
double StatusMegabytes(const char* field) {
  // The kernel gives these values in kB; atof skips the leading blanks and stops at the unit. A
  // line with 204800 kB returns 200.0. Where the file cannot be opened the memory figures read 0
  // and the soak still runs.
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0.0;
  char line[256];
  double mb = 0.0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) mb = std::atof(line + n) / 1024.0;
  std::fclose(f);
  return mb;
}

size_t CodePoints(const std::string& text) {
  size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one per character code.
  // "名前" is six bytes but counts as 2.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

template <class T>
T* FindComponent(Scene& scene) {
  for (SceneObject* o : scene.AllObjects())
    if (auto* c = o->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* WidgetOf(const Ref<SceneObject>& object) {
  SceneObject* o = object.Get();
  return o ? o->GetComponent<T>() : nullptr;
}

std::optional<int> OptionValue(const Dropdown& d, size_t i) { return MenuScript::ParseDecimal(d.options[i]); }

// The option indices of `d` whose number lies in [1, max]; all of them when none does.
std::vector<int> OptionsUpTo(const Dropdown& d, int max) {
  std::vector<int> out;
  // Collects positions and not the numbers themselves: options "1", "3", "5" with max 3 give the
  // indices 0 and 1.
  for (size_t i = 0; i < d.options.size(); ++i)
    if (auto v = OptionValue(d, i); v && *v >= 1 && *v <= max) out.push_back(static_cast<int>(i));
  if (out.empty())
    for (size_t i = 0; i < d.options.size(); ++i) out.push_back(static_cast<int>(i));
  return out;
}

// Holds the state of the race in progress. OneRace clears problems_ and respawns_ at its start,
// while rng_ runs on through the whole soak, so a later race's choices depend on the draws made
// before it.
class Soak {
 public:
  Soak(Engine& engine, uint64_t seed, const SoakOptions& options)
      : engine_(engine), options_(options), seed_(seed), rng_(seed) {}

  int Run() {
    const auto wallStart = std::chrono::steady_clock::now();
    double simulated = 0.0;
    int failures = 0;
    int totalRespawns = 0;
    double warmRss = 0.0;
    std::vector<int> trackOrder;
    for (int i = 0; i < options_.races; ++i) {
      // Every track once in each run of eight races, in a random order.
      if (trackOrder.empty()) {
        trackOrder = {0, 1, 2, 3, 4, 5, 6, 7};
        std::shuffle(trackOrder.begin(), trackOrder.end(), rng_);
      }
      int track = trackOrder.back();
      trackOrder.pop_back();
      // A track named in the options overrides the shuffled one. The shuffle still takes place, so
      // the other draws stay the same for a given seed.
      for (int t = 0; t < 8; ++t)
        if (options_.track == kTrackScenes[t]) track = t;
      // The game's own generator is reseeded per race, so its draws do not depend on how many the
      // earlier races used. Seed 2 and race index 3 give 2 * 1000003 + 3 = 2000009.
      Random::Seed(seed_ * 1000003u + static_cast<uint64_t>(i));
      const double before = engine_.Time().unscaledTime;
      std::vector<std::string> problems;
      try {
        problems = OneRace(i, track);
      } catch (const std::exception& e) {
        // A throwing component ends its frame; the next race starts from a fresh menu.
        problems = problems_;
        // The throw lost OneRace's return value, so the problems noted before it are taken from
        // the member and the exception is added last.
        problems.push_back(std::string("an exception left the frame: ") + e.what());
      }
      simulated += engine_.Time().unscaledTime - before;
      if (!problems.empty()) {
        ++failures;
        // Whatever stage the failure left the menu or the race in, the next race starts afresh.
        RestartMenu();
      }
      std::printf(
          "soak: race %d/%d %s: %s%s\n", i + 1, options_.races, Describe(choice_).c_str(),
          problems.empty() ? "ok" : "FAILED",
          respawns_ ? fmt::format(" ({} respawn{})", respawns_, respawns_ == 1 ? "" : "s").c_str() : "");
      totalRespawns += respawns_;
      for (auto& p : problems) std::printf("soak:   %s\n", p.c_str());
      // Flushed after each race so that the lines of finished races are out even if a later one
      // brings the process down.
      std::fflush(stdout);
      // Memory once every track has been raced: what the rest of the soak should not outgrow.
      if (i == std::min(options_.races, 8) - 1) warmRss = StatusMegabytes("VmRSS:");
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("soak: %d races, %d failures (%.0f s simulated in %.1f s, %d respawns, seed %llu)\n",
                options_.races, failures, simulated, wall, totalRespawns,
                static_cast<unsigned long long>(seed_));
    std::printf("soak: resident memory %.1f MB after the first %d races, %.1f MB at the end, peak %.1f MB\n",
                warmRss, std::min(options_.races, 8), StatusMegabytes("VmRSS:"), StatusMegabytes("VmHWM:"));
    return failures == 0 ? 0 : 1;
  }

 private:
  // Takes one race through its stages in order: choose, enter the settings, drive, check, leave.
  // It returns a copy of problems_, empty for a good race; returning early is fine because Run
  // then restarts the menu.
  std::vector<std::string> OneRace(int index, int track) {
    problems_.clear();
    respawns_ = 0;
    Choose(track);
    MenuScript* menu = engine_.CurrentScene() ? FindComponent<MenuScript>(*engine_.CurrentScene()) : nullptr;
    // The menu is loaded here just for the first race. Later races expect to find it running,
    // brought back by LeaveRace or, after a failure, by RestartMenu.
    if (!menu && engine_.HasScene("SceneMainMenu") && index == 0) {
      engine_.LoadSceneNow("SceneMainMenu");
      engine_.RunFrames(2);
      menu = FindComponent<MenuScript>(*engine_.CurrentScene());
    }
    if (menu) {
      // The first race has no earlier choice of this soak to compare with.
      if (index > 0) CheckRestored(*menu);
      ChooseInMenu(*menu);
    } else {
      ChooseDirectly();
    }
    // Driving on after a failed menu stage would race the wrong settings, or no track at all.
    if (!problems_.empty()) return problems_;
    if (!engine_.CurrentScene() || engine_.CurrentScene()->Name() != kTrackScenes[choice_.trackIndex]) {
      problems_.push_back(fmt::format("the track scene {} did not load", kTrackScenes[choice_.trackIndex]));
      return problems_;
    }
    RunRace();
    // CheckResults dereferences the results and the race controller without testing them. An empty
    // problem list after RunRace is what guarantees that both exist.
    if (problems_.empty()) CheckResults();
    // Choosing in the menu has loaded the track over it, so `menu` is used here as a mere flag and
    // must not be dereferenced.
    if (menu || engine_.HasScene("SceneMainMenu")) LeaveRace(menu != nullptr);
    return problems_;
  }

  // The order of the draws is part of what a seed means: adding, removing or moving one changes
  // this race and those after it for the same seed.
  void Choose(int track) {
    choice_ = {};
    choice_.trackIndex = track;
    choice_.carIndex = std::uniform_int_distribution<int>(0, 4)(rng_);
    // Maps the showroom position to the model. This order differs from that of kModelNames, so the
    // two indices cannot be exchanged.
    static const CarModel showroom[] = {CarModel::Vaz2107, CarModel::VazNiva, CarModel::Vaz21099,
                                        CarModel::Vaz2108, CarModel::Uaz469};
    choice_.model = showroom[choice_.carIndex];
    choice_.color = static_cast<CarColor>(std::uniform_int_distribution<int>(1, 6)(rng_));
    // The distribution needs an upper bound no lower than its lower one; the max keeps that true
    // for a limit of 0 or less.
    choice_.laps = std::uniform_int_distribution<int>(1, std::max(1, options_.maxLaps))(rng_);
    choice_.racers = std::uniform_int_distribution<int>(1, std::max(1, options_.maxRacers))(rng_);
    choice_.name = kNames[std::uniform_int_distribution<size_t>(0, std::size(kNames) - 1)(rng_)];
    choice_.pursuit = std::uniform_int_distribution<int>(0, 1)(rng_) == 1;
  }

  // The choices of the previous race come back when the menu starts again.
  void CheckRestored(MenuScript& menu) {
    SettingsStore& store = engine_.Settings();
    // The store holds text, so the dropdown's index is compared as text: index 2 matches "2",
    // while an absent or empty entry is reported.
    auto expectIndex = [&](const Ref<SceneObject>& field, std::string_view key) {
      if (auto* d = WidgetOf<Dropdown>(field))
        if (std::to_string(d->Value()) != store.Get(key))
          problems_.push_back(
              fmt::format("the menu restored {} as {}, stored was \"{}\"", key, d->Value(), store.Get(key)));
    };
    expectIndex(menu.ColorDropDown, MenuScript::CarColorIndexKey);
    expectIndex(menu.LapCountDropDown, MenuScript::LapsCountIndexKey);
    expectIndex(menu.RacersCountDropDown, MenuScript::RacersCountIndexKey);
    if (auto* input = WidgetOf<TextInput>(menu.PlayerNameText)) {
      const std::string stored = store.Get(MenuScript::PlayerNameKey);
      // An empty stored name is expected to come back as the default "Player".
      const std::string expected = stored.empty() ? "Player" : stored;
      if (input->Text() != expected)
        problems_.push_back(
            fmt::format("the menu restored the name \"{}\", stored was \"{}\"", input->Text(), stored));
    }
  }

  // As a player would: car with Next, colour, laps, racers, name, pursuit, OK, track with Next, Go.
  void ChooseInMenu(MenuScript& menu) {
    auto* colors = WidgetOf<Dropdown>(menu.ColorDropDown);
    auto* laps = WidgetOf<Dropdown>(menu.LapCountDropDown);
    auto* racers = WidgetOf<Dropdown>(menu.RacersCountDropDown);
    auto* name = WidgetOf<TextInput>(menu.PlayerNameText);
    auto* pursuit = WidgetOf<Toggle>(menu.PursuitToggle);
    auto* ok = WidgetOf<Button>(menu.ButtonOk);
    auto* next = WidgetOf<Button>(menu.ButtonNext);
    // Checked together up front, as the steps below use these pointers without further tests.
    if (!colors || !laps || !racers || !name || !pursuit || !ok || !next) {
      problems_.push_back("the garage menu lacks one of its widgets");
      return;
    }
    if (menu.Mode() != MenuMode::SelectCar) {
      problems_.push_back("the garage menu did not start in its car stage");
      return;
    }
    if (!ClickUntil(*next, [&] { return menu.SelectedCarIndex() == choice_.carIndex; })) {
      problems_.push_back(
          fmt::format("Next never selected car {} (at {})", choice_.carIndex, menu.SelectedCarIndex()));
      return;
    }
    // The colour is found by its text and not by its index, so the dropdown may list the colours
    // in another order.
    for (size_t i = 0; i < colors->options.size(); ++i)
      if (colors->options[i] == kColorNames[static_cast<int>(choice_.color)])
        colors->SetValue(static_cast<int>(i));
    // Chooses among the numbers the dropdown really offers and returns the number now selected,
    // read back from the widget. This replaces the laps and racers drawn in Choose, which may not
    // be on offer.
    auto pick = [&](Dropdown& d, int max) {
      auto candidates = OptionsUpTo(d, max);
      d.SetValue(candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng_)]);
      return OptionValue(d, static_cast<size_t>(d.Value())).value_or(0);
    };
    choice_.laps = pick(*laps, options_.maxLaps);
    choice_.racers = pick(*racers, options_.maxRacers);
    name->SetText(choice_.name);
    // The input keeps at most its character limit: what the race gets is what the input holds.
    if (name->Text() != choice_.name && CodePoints(choice_.name) <= name->characterLimit)
      problems_.push_back(
          fmt::format("the name input changed \"{}\" into \"{}\"", choice_.name, name->Text()));
    // From here on the name is what the input kept, for example after cutting a long one, and
    // CheckResults looks for exactly that.
    choice_.name = name->Text();
    pursuit->SetIsOn(choice_.pursuit);
    // The first OK moves on to the track stage, where the same Next button steps through tracks
    // instead of cars.
    ok->Click();
    if (menu.Mode() != MenuMode::SelectRace ||
        !ClickUntil(*next, [&] { return menu.SelectedTrackIndex() == choice_.trackIndex; })) {
      problems_.push_back(fmt::format("the track stage never selected track {}", choice_.trackIndex));
      return;
    }
    ok->Click();  // starts the race: the track scene loads now, no frame is running
    // Compared as optionals, so an empty name has to arrive as an empty string; no name at all
    // counts as a difference.
    if (RaceManager::PlayerName != std::optional<std::string>(choice_.name))
      problems_.push_back(
          fmt::format("the menu handed the race the name \"{}\"", RaceManager::PlayerName.value_or("")));
  }

  // Clicks `button` until `done` holds, at most once round the longest list (the eight tracks).
  static bool ClickUntil(Button& button, const std::function<bool()>& done) {
    // The condition is tested before each click, so nothing is clicked when the wanted entry is
    // already selected. The cap ends the loop if Next never gets there.
    for (int i = 0; i < 16 && !done(); ++i) button.Click();
    return done();
  }

  void RestartMenu() {
    if (!engine_.HasScene("SceneMainMenu")) return;
    // A menu that fails to start is reported but not rethrown, as this runs outside Run's own try
    // block and would end the soak.
    try {
      engine_.LoadSceneNow("SceneMainMenu");
      engine_.RunFrames(2);
    } catch (const std::exception& e) {
      std::printf("soak:   the garage menu did not start again: %s\n", e.what());
    }
  }

  // The way in without a menu. The settings are static members and are written before the load, so
  // that the scene starts with them in place.
  void ChooseDirectly() {
    RaceManager::PlayerCarModel = choice_.model;
    RaceManager::PlayerCarColor = choice_.color;
    RaceManager::LapCount = choice_.laps;
    RaceManager::RacersCount = choice_.racers;
    RaceManager::PlayerName = choice_.name;
    RaceManager::IsPursuitOn = choice_.pursuit;
    engine_.LoadSceneNow(kTrackScenes[choice_.trackIndex]);
  }

  void RunRace() {
    // The time limit grows with the laps, plus 30 s for the start. Two laps at 120 s each allow
    // 270 s, about 13500 frames at a step of 0.02 s.
    const int64_t maxFrames =
        static_cast<int64_t>((choice_.laps * options_.secondsPerLap + 30.0) / engine_.Options().fixedStep);
    // Results left from an earlier race stay until this race's set-up clears them: run one frame first.
    engine_.RunFrames(1);
    race_ = RaceManager::RaceManagerObject;
    // Where each car stands before driving. CheckResults subtracts these angles, so a car's place
    // on the grid does not count as distance covered.
    startAngles_.clear();
    for (SceneObject* car : Cars())
      if (auto* counter = car->GetComponent<LapCounter>()) startAngles_.push_back(counter->TrackedPathAngle);
    // The player's own AiDriver drives, and like a player it presses respawn when stuck.
    PlayerAutopilot pilot;
    bool done = false;
    for (int64_t f = 0; f < maxFrames && !done; ++f) {
      engine_.Frame(engine_.Options().fixedStep);
      // The reference is looked up again each frame, since a frame may destroy the race
      // controller.
      if (RaceManager* race = race_.Get()) pilot.Step(engine_, *race);
      done = RaceManager::Results.has_value();
    }
    // Stored before the returns below, so a failed race reports its respawns too.
    respawns_ = pilot.Respawns();
    RaceManager* race = race_.Get();
    if (!race) {
      problems_.push_back("the track scene has no race controller");
      return;
    }
    // Gathers what is needed to see where and why the player stopped: place, tilt, distance off
    // the route, speed and inputs. Components that are not there show as 0.
    if (!done) {
      SceneObject* player = race->Player.Get();
      LapCounter* counter = player ? player->GetComponent<LapCounter>() : nullptr;
      const Vec3 at = player ? player->Position() : Vec3(0.0f);
      const float up = player ? player->Up().y : 0.0f;
      auto* tracker = player ? player->GetComponent<RouteTracker>() : nullptr;
      const float offRoute = tracker ? glm::length(tracker->ProgressPoint().position - at) : 0.0f;
      auto* drive = player ? player->GetComponent<VehicleDrive>() : nullptr;
      problems_.push_back(fmt::format(
          "the player did not finish within {:.0f} s of game time (state \"{}\", {:.0f} of {} degrees, "
          "at ({:.1f}, {:.1f}, {:.1f}), up.y {:.2f}, {:.1f} m off the route, speed {:.1f}, inputs "
          "{:.2f}/{:.2f}/{:.2f})",
          static_cast<double>(maxFrames) * engine_.Options().fixedStep, race->State(),
          counter ? counter->TrackedPathAngle : 0.0f, choice_.laps * 360, at.x, at.y, at.z, up, offRoute,
          drive ? drive->CurrentSpeed() : 0.0f, drive ? drive->Steering() : 0.0f,
          drive ? drive->Accel() : 0.0f, drive ? drive->Footbrake() : 0.0f));
    }
  }

  // Opponents first, then the player. Keep this order fixed: startAngles_ is filled in it and read
  // back by position.
  std::vector<SceneObject*> Cars() const {
    std::vector<SceneObject*> cars;
    RaceManager* race = race_.Get();
    if (!race) return cars;
    for (auto& o : race->Opponents)
      if (SceneObject* car = o.Get()) cars.push_back(car);
    if (SceneObject* p = race->Player.Get()) cars.push_back(p);
    return cars;
  }

  void CheckResults() {
    RaceManager* race = race_.Get();
    const auto& results = *RaceManager::Results;
    const size_t grid = race->Places.size();
    // The grid may hold fewer cars than asked for, so the smallest limit applies: 8 racers on 6
    // places give at most 6 rows.
    const size_t expectedRows = std::min(
        {static_cast<size_t>(choice_.racers), grid, static_cast<size_t>(RaceManager::NamePoolSize + 1)});
    if (results.size() != expectedRows)
      problems_.push_back(
          fmt::format("{} result rows for {} cars on the grid", results.size(), expectedRows));
    if (results.size() != race->Opponents.size() + 1)
      problems_.push_back(
          fmt::format("{} result rows, {} opponents and the player", results.size(), race->Opponents.size()));
    // Equal times are accepted; just a row faster than the one above it is an error.
    for (size_t i = 1; i < results.size(); ++i)
      if (results[i].second < results[i - 1].second)
        problems_.push_back(fmt::format("rows {} and {} are out of order", i, i + 1));

    // The player's row: the name as typed, the time from the start signal to the finish.
    LapCounter* counter = race->Player ? race->Player->GetComponent<LapCounter>() : nullptr;
    // Name and time must both match, so an opponent who shares the player's name is not mistaken
    // for the player. Anything but exactly one such row is a problem, including a player without
    // an end time.
    int playerRows = 0;
    for (auto& [name, time] : results)
      if (counter && counter->EndTime && race->StartTime && time == *counter->EndTime - *race->StartTime &&
          name == std::optional<std::string>(choice_.name))
        ++playerRows;
    if (playerRows != 1)
      problems_.push_back(
          fmt::format("no row shows the player as \"{}\" with the player's time", choice_.name));

    for (size_t i = 0; i < results.size(); ++i) {
      const auto& [name, time] = results[i];
      const std::string text = VisibleCounterCell::FormatRaceTime(time);
      const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
      // The text is worked out a second time here, apart from the formatter being checked. 83456
      // ms is 1 minute, 23 seconds and 456 ms, so "01:23.456"; fractions of a millisecond are cut
      // off, not rounded.
      const std::string expected =
          fmt::format("{:02d}:{:02d}.{:03d}", ms / 60000, (ms / 1000) % 60, ms % 1000);
      if (time <= Duration::zero() || text != expected)
        problems_.push_back(fmt::format("row {}: time {} us shows as \"{}\"", i + 1, time.count(), text));
    }

    // No car stood still the whole race (a tenth of a lap at least).
    std::vector<SceneObject*> cars = Cars();
    for (size_t i = 0; i < cars.size() && i < startAngles_.size(); ++i) {
      auto* c = cars[i]->GetComponent<LapCounter>();
      if (c && c->TrackedPathAngle - startAngles_[i] < 36.0f)
        problems_.push_back(fmt::format("{} stayed stuck: {:.1f} degrees in the whole race", cars[i]->Name(),
                                        c->TrackedPathAngle - startAngles_[i]));
    }

    // The table as it shows: a few frames for it to fill, then every visible row's texts.
    engine_.RunFrames(3);
    CheckTable();
  }

  void CheckTable() {
    RaceManager* race = race_.Get();
    if (!race || !RaceManager::Results) return;
    auto* source = race->SimpleViewController
                       ? race->SimpleViewController->GetComponent<SimpleTableViewController>()
                       : nullptr;
    TableView* table = source ? source->m_tableView.Get() : nullptr;
    if (!table) return;  // a scene without the table: the results were checked above
    const auto& results = *RaceManager::Results;
    if (table->RowCount() != static_cast<int>(results.size()))
      problems_.push_back(
          fmt::format("the table has {} rows for {} results", table->RowCount(), results.size()));
    if (table->VisibleRows().empty()) problems_.push_back("the results table shows no rows");
    // Goes through just the rows the table shows at the moment; rows scrolled out of view are
    // covered by the row count alone.
    for (int row : table->VisibleRows()) {
      SceneObject* cellObject = table->CellForRow(row);
      auto* cell = cellObject ? cellObject->GetComponent<VisibleCounterCell>() : nullptr;
      if (!cell || row < 0 || static_cast<size_t>(row) >= results.size()) continue;
      const auto& [name, time] = results[static_cast<size_t>(row)];
      // The row number counts from 0 and the rank from 1. The name is an argument here, so for
      // "{1}{0}{}" in the first row the expected text is "1. {1}{0}{}", braces untouched.
      const std::string rank = fmt::format("{0}. {1}", row + 1, name.value_or(""));
      if (TextLabel* l = cell->m_rowNumberText.Get(); l && l->text != rank)
        problems_.push_back(
            fmt::format("table row {} shows \"{}\", expected \"{}\"", row + 1, l->text, rank));
      if (TextLabel* l = cell->m_visibleCountText.Get();
          l && l->text != VisibleCounterCell::FormatRaceTime(time))
        problems_.push_back(fmt::format("table row {} shows the time \"{}\"", row + 1, l->text));
    }
  }

  // Back to the menu by the results panel's OK button, as the player leaves.
  void LeaveRace(bool throughMenu) {
    RaceManager* race = race_.Get();
    // Clicking the button tests its wiring as well. Without one, the controller's exit handler is
    // called directly so that the race can still be left.
    Button* ok = race ? WidgetOf<Button>(race->ButtonOk) : nullptr;
    if (ok)
      ok->Click();
    else if (race)
      race->OnClickExit();
    // Gives the exit a few frames to take effect before the current scene is checked.
    engine_.RunFrames(3);
    if (throughMenu && (!engine_.CurrentScene() || engine_.CurrentScene()->Name() != "SceneMainMenu"))
      problems_.push_back("OK on the results did not lead back to the garage menu");
  }

  Engine& engine_;
  // Held by reference, so the options must outlive this object; RunSoak's instance ends within the
  // call that was given them.
  const SoakOptions& options_;
  uint64_t seed_;
  std::mt19937_64 rng_;
  Choice choice_;
  // Set after the race's first frame. Until then it still refers to the previous race's
  // controller, if that is alive.
  Ref<RaceManager> race_;
  std::vector<float> startAngles_;
  std::vector<std::string> problems_;
  int respawns_ = 0;
};

}  // namespace

// Returns 0 when all races passed and 1 otherwise, ready for use as an exit code.
int RunSoak(Engine& engine, uint64_t seed, const SoakOptions& options) {
  return Soak(engine, seed, options).Run();
}

}  // namespace gr
