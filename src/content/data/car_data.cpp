#include "content/data/car_data.hpp"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

#include "content/data/data_file.hpp"
#include "platform/files.hpp"

namespace gr {
namespace {
const std::array<std::pair<CarModel, std::string>, 5> kModelNames{{{CarModel::Vaz2107, "Vaz2107"},
                                                                   {CarModel::Vaz21099, "Vaz21099"},
                                                                   {CarModel::VazNiva, "VazNiva"},
                                                                   {CarModel::Vaz2108, "Vaz2108"},
                                                                   {CarModel::Uaz469, "Uaz469"}}};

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

std::map<CarModel, CarAiData> ParseCarAiData(std::string_view text, const std::string& fileName) {
  DataFile file = DataFile::Parse(text, fileName);
  std::map<CarModel, CarAiData> out;
  for (auto& s : file.Sections()) {
    try {
      out.try_emplace(CarModelByName(s));
    } catch (const std::out_of_range&) {
      file.Fail(fmt::format("[{}] is not a car model ({})", s, kModelList));
    }
  }
  for (auto& e : file.Entries()) {
    if (e.section.empty()) e.Fail(fmt::format("\"{}\" stands outside a [Model] section", e.key));
    CarAiData& d = out.at(CarModelByName(e.section));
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
  for (auto& [m, n] : kModelNames)
    if (!out.count(m)) file.Fail(fmt::format("has no [{}] section", n));
  return out;
}

const VehicleTuning& GameVehicleTuning(CarModel model) {
  static const std::map<std::string, VehicleTuning> tunings = LoadVehicleTunings(AssetPath("tunings.txt"));
  const std::string& name = CarModelName(model);
  auto it = tunings.find(name);
  if (it == tunings.end()) throw DataError(fmt::format("tunings.txt: has no [{}] section", name));
  return it->second;
}

const CarAiData& GameCarAi(CarModel model) {
  static const std::map<CarModel, CarAiData> ai = [] {
    std::string path = AssetPath("ai_drivers.txt");
    return ParseCarAiData(ReadDataText(path), BaseName(path));
  }();
  return ai.at(model);
}

}  // namespace gr
