/*
 * Turns the text of a tunings file into a map from model name to handling values. The loader reads
 * the whole file into memory and passes it to the parser, which walks it line by line and
 * remembers the section it is in. Plain number keys go through a table of field pointers, while
 * the three-number chassis size is handled apart. The first malformed line ends the parse with an
 * exception, so a caller gets a complete map or none.
 */
#include "platform/vehicle/vehicle_tuning.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gr {
namespace {

// Pairs a key with a pointer to member, so one loop can set whichever float field a line names.
struct FloatField {
  std::string_view key;
  float VehicleTuning::*field;
};

// Every key of the file, spelled as the field it sets.
constexpr FloatField kFields[] = {
    {"mass", &VehicleTuning::mass},
    {"enginePower", &VehicleTuning::enginePower},
    {"topSpeed", &VehicleTuning::topSpeed},
    {"reversePower", &VehicleTuning::reversePower},
    {"reverseSpeed", &VehicleTuning::reverseSpeed},
    {"brakeForce", &VehicleTuning::brakeForce},
    {"frontBrakeShare", &VehicleTuning::frontBrakeShare},
    {"driveFront", &VehicleTuning::driveFront},
    {"maxSteerDegrees", &VehicleTuning::maxSteerDegrees},
    {"steerAtTopSpeed", &VehicleTuning::steerAtTopSpeed},
    {"steerSpeed", &VehicleTuning::steerSpeed},
    {"grip", &VehicleTuning::grip},
    {"rearGrip", &VehicleTuning::rearGrip},
    {"handbrakeGrip", &VehicleTuning::handbrakeGrip},
    {"suspensionStiffness", &VehicleTuning::suspensionStiffness},
    {"suspensionDamping", &VehicleTuning::suspensionDamping},
    {"suspensionRestLength", &VehicleTuning::suspensionRestLength},
    {"suspensionTravel", &VehicleTuning::suspensionTravel},
    {"rollInfluence", &VehicleTuning::rollInfluence},
    {"antiRoll", &VehicleTuning::antiRoll},
    {"wheelRadius", &VehicleTuning::wheelRadius},
    {"groundClearance", &VehicleTuning::groundClearance},
    {"wheelbaseHalf", &VehicleTuning::wheelbaseHalf},
    {"trackHalf", &VehicleTuning::trackHalf},
    {"centerOfMassHeight", &VehicleTuning::centerOfMassHeight},
    {"drag", &VehicleTuning::drag},
    {"rollingResistance", &VehicleTuning::rollingResistance},
};

// Returns a view into `s`, not a copy. Stripping '\r' lets files with Windows line ends parse the
// same way.
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// The whole text must be one finite number: "12abc" leaves characters over, and "inf" or "nan" is
// stopped by isfinite. `out` may already be overwritten when this returns false, so callers parse
// into a temporary.
bool ParseFloat(std::string_view s, float& out) {
  s = Trim(s);
  if (s.empty()) return false;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

std::map<std::string, VehicleTuning> ParseVehicleTunings(std::string_view text, std::string_view source) {
  std::map<std::string, VehicleTuning> out;
  VehicleTuning* current = nullptr;
  int lineNo = 0;
  // Throws on each call, so the code after a failed check can rely on the condition it tested.
  auto fail = [&](const std::string& what) {
    throw std::runtime_error(fmt::format("{}:{}: {}", source, lineNo, what));
  };
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // A lone "[" fails here as well, which guarantees at least two characters for the substr
      // below.
      if (line.back() != ']') fail(fmt::format("section header '{}' lacks its closing ']'", line));
      std::string name(Trim(line.substr(1, line.size() - 2)));
      if (name.empty()) fail("empty section name");
      if (out.count(name)) fail(fmt::format("model '{}' appears twice", name));
      // Map elements stay where they are as others are inserted, so this pointer remains good; the
      // new entry starts with the struct's defaults.
      current = &out[name];
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) fail(fmt::format("expected 'key = value', got '{}'", line));
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    if (!current) fail(fmt::format("'{}' before the first [Model] section", key));
    if (key == "halfExtents") {
      std::istringstream in{std::string(value)};
      std::string a, b, c, extra;
      in >> a >> b >> c >> extra;
      Vec3 v;
      // A missing number leaves its string empty and fails to parse; a fourth one lands in
      // `extra`.
      if (!ParseFloat(a, v.x) || !ParseFloat(b, v.y) || !ParseFloat(c, v.z) || !extra.empty())
        fail(fmt::format("halfExtents needs three numbers, got '{}'", value));
      current->halfExtents = v;
      continue;
    }
    bool known = false;
    for (const auto& f : kFields) {
      if (f.key != key) continue;
      float v = 0.0f;
      if (!ParseFloat(value, v)) fail(fmt::format("bad number '{}' for {}", value, key));
      // A key repeated within a section overwrites the earlier value.
      current->*(f.field) = v;
      known = true;
      break;
    }
    if (!known) fail(fmt::format("unknown key '{}'", key));
  }
  return out;
}

std::map<std::string, VehicleTuning> LoadVehicleTunings(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(fmt::format("cannot read vehicle tunings '{}'", path));
  std::ostringstream text;
  text << in.rdbuf();
  return ParseVehicleTunings(text.str(), path);
}

}  // namespace gr
