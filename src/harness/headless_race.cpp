/*
 * Steps a whole race from start to result in simulated time and writes the outcome as text or
 * JSON. RunHeadlessRace puts the request into RaceManager's static settings, loads the scene,
 * advances the engine by a fixed step until the race is done or the limit is reached, and fills a
 * RaceOutcome. After each frame PlayerAutopilot can hand the player's car to the AI driver and
 * press the respawn button. ResultsText and ResultsJson format the finished rows; both go through
 * Utf8Length, so that stray bytes in a name cannot spoil the output.
 */
#include "harness/headless_race.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "content/scenes/track_builder.hpp"
#include "harness/race_fingerprint.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/vehicle/ai_driver.hpp"
#include "platform/vehicle/user_driver.hpp"
#include "platform/vehicle/vehicle_drive.hpp"
#include "platform/widgets.hpp"
#include "race/lap_counter.hpp"
#include "race/race_manager.hpp"
#include "race/visible_counter_cell.hpp"

namespace gr {
namespace {

bool Finished(SceneObject* car) {
  auto* counter = car ? car->GetComponent<LapCounter>() : nullptr;
  return counter && counter->Finished();
}

// Laps come from the tracked angle: 900 degrees are 2.5 laps. The time stays unset unless the car
// has an end time and the race a start time.
CarFinish Describe(SceneObject& car, const std::optional<WallTime>& start) {
  CarFinish f;
  f.car = car.Name();
  if (auto* counter = car.GetComponent<LapCounter>()) {
    f.laps = counter->TrackedPathAngle / 360.0f;
    if (counter->EndTime && start) f.time = *counter->EndTime - *start;
  }
  return f;
}
}  // namespace

// Does nothing until the race has a start time. From then on each call keeps the AI driver in
// charge and watches for a car that is stuck.
void PlayerAutopilot::Step(Engine& engine, RaceManager& race) {
  if (!race.StartTime) return;
  SceneObject* car = race.Player.Get();
  if (!car) return;
  // The lap counter removes the drivers at the finish; a removed one is no longer found, so
  // nothing comes back to life.
  if (auto* user = CachedComponent(user_, car); user && user->Enabled()) user->SetEnabled(false);
  auto* ai = CachedComponent(ai_, car);
  if (!ai) return;
  if (!ai->Enabled()) ai->SetEnabled(true);
  const auto* drive = CachedComponent(drive_, car);
  // A car without a drive counts as standing still.
  const float speed = drive ? drive->CurrentSpeed() / VehicleDrive::kSpeedFactor : 0.0f;
  const double now = engine.Time().time;
  if (speed > 3.0f) {
    slowSince_ = -1.0;
    return;
  }
  // A value of -1 means the car is not slow at present. The first slow frame notes the time and a
  // frame above 3 clears it, so only an unbroken slow spell of more than 3 seconds leads to a
  // respawn.
  if (slowSince_ < 0.0) slowSince_ = now;
  // While the button is missing or hidden the spell runs on, so after 3 seconds the click comes as
  // soon as it shows.
  SceneObject* button = race.RespawnButton.Get();
  if (now - slowSince_ > 3.0 && button && button->ActiveInHierarchy())
    if (auto* b = button->GetComponent<Button>()) {
      b->Click();
      ++respawns_;
      // Starts a new spell, which gives the car more than 3 seconds before the next click.
      slowSince_ = -1.0;
    }
}

void ApplyRaceSettings(const RaceRequest& r) {
  // This asks whether a value was given, not what it is: a pursuit of false is a choice too and
  // brings in the defaults for the rest.
  const bool any = r.car || r.color || r.laps || r.racers || r.name || r.pursuit;
  if (!any) {
    // A track scene started on its own: nothing handed over.
    RaceManager::PlayerCarModel.reset();
    RaceManager::PlayerCarColor.reset();
    RaceManager::LapCount = 0;
    RaceManager::RacersCount = 0;
    RaceManager::PlayerName.reset();
    RaceManager::IsPursuitOn = false;
    return;
  }
  // What is left out takes the garage's first-run choice: its first car and first options.
  RaceManager::PlayerCarModel = r.car.value_or(CarModel::Vaz2107);
  RaceManager::PlayerCarColor = r.color.value_or(CarColor::Red);
  RaceManager::LapCount = r.laps.value_or(1);
  RaceManager::RacersCount = r.racers.value_or(1);
  RaceManager::PlayerName = r.name.value_or("Player");
  RaceManager::IsPursuitOn = r.pursuit.value_or(true);
}

RaceOutcome RunHeadlessRace(Engine& engine, const RaceRequest& request) {
  RaceOutcome out;
  // The settings are static and outlive a race, so both branches of this call overwrite all of
  // them and nothing is carried over from an earlier run.
  ApplyRaceSettings(request);
  if (!engine.LoadSceneNow(request.scene)) return out;
  Scene* scene = engine.CurrentScene();
  RaceManager* race = FindRaceManager(*scene);
  if (!race) return out;
  const double step = engine.Options().fixedStep;
  // Rounded up so the limit is not cut short: 10 seconds at a step of 0.03 are 334 frames.
  const int64_t limit = static_cast<int64_t>(std::ceil(request.maxSeconds / step));
  const double begin = engine.Time().unscaledTime;

  PlayerAutopilot autopilot;
  RaceStats stats;
  RaceFingerprint print;
  // A step of 0.02 gives 50, so a fingerprint sample is taken every 50 frames. The floor of 1
  // keeps the modulo below from dividing by zero when a step is longer than 2 seconds.
  const int64_t framesPerSecond = std::max<int64_t>(1, std::llround(1.0 / step));
  // Asking for statistics also keeps the race going after the player's finish, until the others
  // are done or the limit is reached.
  const bool runOn = request.runOn || request.stats;
  bool playerDone = false;
  // A missing player counts as not finished, while an opponent that is gone is passed over and
  // does not hold up the end.
  auto allDone = [&] {
    if (!Finished(race->Player.Get())) return false;
    for (auto& o : race->Opponents)
      if (o && !Finished(o.Get())) return false;
    return true;
  };
  for (int64_t frame = 0; frame < limit; ++frame) {
    // The frame goes first, so the autopilot, statistics and fingerprint see the state it leaves,
    // and what the autopilot changes acts from the next frame on.
    engine.Frame(step);
    ++out.frames;
    if (request.autopilot) autopilot.Step(engine, *race);
    if (request.stats) stats.Observe(*scene, *race, engine.Time().time);
    if (request.fingerprint && out.frames % framesPerSecond == 0) print.Sample(*race);
    if (!playerDone && RaceManager::Results && Finished(race->Player.Get())) {
      playerDone = true;
      out.simulatedSeconds = engine.Time().unscaledTime - begin;
      if (!runOn) break;
    }
    // Tested in the same pass as the block above, so the run stops at once when the player is the
    // last to finish.
    if (playerDone && allDone()) break;
    if (frame == 2 && !race->Player) return out;  // the set-up made no player car
  }
  // When running on, the two times differ: 90 for the player's finish and 120 here if the last car
  // needs 30 seconds longer. If the player does not finish, both are the same.
  out.stoppedAt = engine.Time().unscaledTime - begin;
  if (!playerDone) out.simulatedSeconds = out.stoppedAt;
  out.end = playerDone ? RaceOutcome::End::Finished : RaceOutcome::End::TimeLimit;
  out.respawns = autopilot.Respawns();
  out.allFinished = allDone();
  if (request.stats) out.stats = stats.Report(*race);
  if (request.fingerprint) {
    print.SampleResults();
    out.fingerprint = print.Value();
  }

  if (SceneObject* player = race->Player.Get()) out.cars.push_back(Describe(*player, race->StartTime));
  for (auto& o : race->Opponents)
    if (SceneObject* car = o.Get()) out.cars.push_back(Describe(*car, race->StartTime));
  if (playerDone && RaceManager::Results) {
    int rank = 0;
    // Ranks are counted up in the order Results gives, so equal times still get different ranks.
    for (const auto& [name, time] : *RaceManager::Results) {
      RaceRow row;
      row.rank = ++rank;
      row.name = name;
      row.time = time;
      // A missing name prints as an empty one here, while row.name keeps it missing for the JSON.
      row.rankText = fmt::format("{0}. {1}", row.rank, name.value_or(std::string()));
      row.timeText = VisibleCounterCell::FormatRaceTime(time);
      out.rows.push_back(std::move(row));
    }
  }
  return out;
}

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t Utf8Length(const std::string& s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  // The high bits of the first byte give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3
  // and 11110xxx is 4. A continuation byte, or 0xF8 and above, gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  // Comes before the loop, so a sequence cut off by the end of the text is refused without reading
  // past it.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  // Each later byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3Fu);
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

// A text fit for one line of a terminal: control characters and bytes that are not UTF-8 become
// the replacement character, so no name can break a row or garble the screen.
std::string PrintableLine(const std::string& s, size_t* width) {
  std::string out;
  size_t chars = 0;
  // chars goes up once per pass, so a letter of two bytes still adds 1 to the width.
  for (size_t i = 0; i < s.size(); ++chars) {
    size_t n = Utf8Length(s, i);
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7f))) {
      out += "\xEF\xBF\xBD";
      // After a bad sequence only one byte is skipped, so a good character right behind it is
      // still found.
      i += n == 0 ? 1 : n;
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  if (width) *width = chars;
  return out;
}

}  // namespace

// The first pass finds the widest rank text in characters, the second pads each row to that width
// plus two spaces: widths 8 and 5 get 2 and 5 spaces. No rows give an empty text.
std::string ResultsText(const RaceOutcome& outcome) {
  std::vector<std::string> ranks;
  std::vector<size_t> widths;
  size_t widest = 0;
  for (auto& r : outcome.rows) {
    size_t w = 0;
    ranks.push_back(PrintableLine(r.rankText, &w));
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  std::string text;
  for (size_t i = 0; i < ranks.size(); ++i)
    text += ranks[i] + std::string(widest - widths[i] + 2, ' ') + outcome.rows[i].timeText + "\n";
  return text;
}

// Returns the text with its quotes. Longer UTF-8 sequences are copied as they are, since JSON
// demands escapes only for quotes, backslashes and control characters.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    size_t n = Utf8Length(s, i);
    if (n == 0) {
      out += "\\ufffd";  // a byte that is not UTF-8 becomes the replacement character
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(s, i, n);
      i += n;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i++]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20 || c == 0x7f)
          out += fmt::format("\\u{:04x}", c);
        else
          out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Times are whole milliseconds with the rest cut off: 83.4567 seconds become 83456. The stats
// member appears only when the outcome holds statistics.
std::string ResultsJson(const RaceOutcome& outcome) {
  std::string out = "{\"results\": [";
  for (size_t i = 0; i < outcome.rows.size(); ++i) {
    const RaceRow& r = outcome.rows[i];
    // A car with no usable time (the longest duration) has none to give.
    std::string ms =
        r.time == Duration::max()
            ? "null"
            : std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(r.time).count());
    // Doubled braces print as single ones. The name has no quotes in the format because JsonString
    // adds them and null must stay bare.
    out += fmt::format("{}{{\"rank\": {}, \"name\": {}, \"time_ms\": {}}}", i == 0 ? "" : ", ", r.rank,
                       r.name ? JsonString(*r.name) : "null", ms);
  }
  out += "]";
  if (outcome.stats) out += ", \"stats\": " + RaceStatsJson(*outcome.stats);
  return out + "}\n";
}

}  // namespace gr
