/*
 * Turns the two car text files into typed data and keeps the result for the life of the program.
 * The AI text is split into entries by DataFile, the section of an entry picks its reader, and
 * numbers are checked against their limits before they are stored. A bad key, count or value ends
 * in a DataError. The model name ties the enum to the section headings of both files, and the Game
 * functions load a file when first asked.
 */
#include "content/data/car_data.hpp"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

#include "content/data/data_file.hpp"
#include "platform/files.hpp"

namespace gr {
namespace {
// Serves the lookups in both directions and the completeness check at the end of
// ParseAiDriverData, so a model added here also needs its own section in the AI file.
const std::array<std::pair<CarModel, std::string>, 5> kModelNames{{{CarModel::Vaz2107, "Vaz2107"},
                                                                   {CarModel::Vaz21099, "Vaz21099"},
                                                                   {CarModel::VazNiva, "VazNiva"},
                                                                   {CarModel::Vaz2108, "Vaz2108"},
                                                                   {CarModel::Uaz469, "Uaz469"}}};

// Used in error text alone; it is written out by hand and has to be kept in step with the table
// above.
const char* const kModelList = "Vaz2107, Vaz21099, VazNiva, Vaz2108, Uaz469";

std::string AssetPath(const char* file) { return AssetFolder::File(std::string("cars/") + file); }
}  // namespace

CarModel CarModelByName(std::string_view name) {
  for (auto& [m, n] : kModelNames)
    if (n == name) return m;
  throw std::out_of_range(fmt::format("no car model named \"{}\"", name));
}

const std::string& CarModelName(CarModel model) {
  for (auto& [m, n] : kModelNames)
    if (m == model) return n;
  throw std::out_of_range(fmt::format("no car model {}", static_cast<int>(model)));
}

namespace {

// The low value is held to `lo`, the high one to `hi`, and their order bounds the rest. With
// pace's limits of 0.5 to 1.5, "0.9 1.1" passes, "1.1 0.9" fails on order and "0.4 1.0" fails on
// the lower limit. Equal values are allowed and give a fixed trait.
void ReadTrait(const DataEntry& e, TraitRange& range, float lo, float hi) {
  e.ExpectCount(2);
  const float a = e.Number(0), b = e.Number(1);
  if (a < lo || b > hi || a > b)
    e.Fail(fmt::format("{} takes a low and a high value within {} to {}, low first; found {} {}", e.key, lo,
                       hi, e.Text(0), e.Text(1)));
  range = {a, b};
}

void ReadCharacter(const DataEntry& e, DriverCharacterRanges& c) {
  if (e.key == "pace")
    ReadTrait(e, c.pace, 0.5f, 1.5f);
  else if (e.key == "cornering")
    ReadTrait(e, c.cornering, 0.5f, 1.5f);
  else if (e.key == "braking")
    ReadTrait(e, c.braking, 0.5f, 1.5f);
  else if (e.key == "aggression")
    ReadTrait(e, c.aggression, 0.0f, 1.0f);
  else if (e.key == "reaction")
    ReadTrait(e, c.reaction, 0.0f, 3.0f);
  else if (e.key == "formSwing")
    ReadTrait(e, c.formSwing, 0.0f, 0.2f);
  else if (e.key == "formPeriod")
    ReadTrait(e, c.formPeriod, 1.0f, 1000.0f);
  else if (e.key == "mistakes")
    ReadTrait(e, c.mistakeChance, 0.0f, 1.0f);
  else
    e.Fail(
        fmt::format("unknown key \"{}\" (pace, cornering, braking, aggression, reaction, formSwing, "
                    "formPeriod, mistakes)",
                    e.key));
}

void ReadCatchUp(const DataEntry& e, CatchUp& c) {
  e.ExpectCount(1);
  if (e.key == "enabled") {
    // Checked before the numeric read below, which would reject "yes" and "no".
    if (e.Text(0) != "yes" && e.Text(0) != "no") e.Fail("enabled takes yes or no, found " + e.Text(0));
    c.enabled = e.Text(0) == "yes";
    return;
  }
  const float v = e.Number(0);
  // Returns the value it has checked, so an assignment below happens only if the limit holds.
  auto within = [&](float lo, float hi) {
    if (v < lo || v > hi) e.Fail(fmt::format("{} must lie between {} and {}, found {}", e.key, lo, hi, v));
    return v;
  };
  if (e.key == "ease")
    c.ease = within(0.0f, 0.2f);
  else if (e.key == "push")
    c.push = within(0.0f, 0.2f);
  else if (e.key == "from")
    c.from = within(0.0f, 5000.0f);
  else if (e.key == "full")
    c.full = within(1.0f, 5000.0f);
  else
    e.Fail(fmt::format("unknown key \"{}\" (enabled, ease, push, from, full)", e.key));
}

}  // namespace

AiDriverData ParseAiDriverData(std::string_view text, const std::string& fileName) {
  DataFile file = DataFile::Parse(text, fileName);
  AiDriverData out;
  // Sections are walked before entries so that each model heading makes a default record. A
  // heading with no entries therefore counts as present and keeps 1.0 and 0.5, and the `at` in the
  // entry loop finds its record. A repeated heading leaves the first record in place.
  for (auto& s : file.Sections()) {
    if (s == "Character" || s == "CatchUp") continue;
    try {
      out.models.try_emplace(CarModelByName(s));
    } catch (const std::out_of_range&) {
      file.Fail(fmt::format("[{}] is neither a car model ({}) nor Character or CatchUp", s, kModelList));
    }
  }
  for (auto& e : file.Entries()) {
    // Entries above the first heading carry an empty section name.
    if (e.section.empty()) e.Fail(fmt::format("\"{}\" stands outside a section", e.key));
    if (e.section == "Character") {
      ReadCharacter(e, out.character);
      continue;
    }
    if (e.section == "CatchUp") {
      ReadCatchUp(e, out.catchUp);
      continue;
    }
    CarAiData& d = out.models.at(CarModelByName(e.section));
    e.ExpectCount(1);
    float v = e.Number(0);
    if (e.key == "speedFactor") {
      if (v < 0.1f || v > 1.5f) e.Fail(fmt::format("speedFactor must lie between 0.1 and 1.5, found {}", v));
      d.speedFactor = v;
    } else if (e.key == "cornerCaution") {
      if (v < 0.0f || v > 1.0f) e.Fail(fmt::format("cornerCaution must lie between 0 and 1, found {}", v));
      d.cornerCaution = v;
    } else {
      e.Fail(fmt::format("unknown key \"{}\" (speedFactor, cornerCaution)", e.key));
    }
  }
  // Waits until all entries are read, because the two keys may come in either order or be left at
  // their defaults. Equal distances are refused as well.
  if (out.catchUp.full <= out.catchUp.from)
    file.Fail(
        fmt::format("[CatchUp]: full ({}) must lie beyond from ({})", out.catchUp.full, out.catchUp.from));
  for (auto& [m, n] : kModelNames)
    if (!out.models.count(m)) file.Fail(fmt::format("has no [{}] section", n));
  return out;
}

const VehicleTuning& GameVehicleTuning(CarModel model) {
  // A function-local static is built on the first call; if loading throws, it stays unbuilt and
  // the next call tries again.
  static const std::map<std::string, VehicleTuning> tunings = LoadVehicleTunings(AssetPath("tunings.txt"));
  const std::string& name = CarModelName(model);
  auto it = tunings.find(name);
  // A model without a tuning section is noticed when that model is asked for, whereas the AI file
  // is checked for all models as it is parsed.
  if (it == tunings.end()) throw DataError(fmt::format("tunings.txt: has no [{}] section", name));
  return it->second;
}

const AiDriverData& GameAiDrivers() {
  static const AiDriverData ai = [] {
    std::string path = AssetPath("ai_drivers.txt");
    return ParseAiDriverData(ReadDataText(path), BaseName(path));
  }();
  return ai;
}

// The parser refuses a file that lacks a model of the name table, so `at` finds a record for each
// of those.
const CarAiData& GameCarAi(CarModel model) { return GameAiDrivers().models.at(model); }

}  // namespace gr
