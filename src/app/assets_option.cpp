// --assets DIR: the folder of the game's data, for a build or an install whose data lives
// elsewhere. main looks the folder up before anything starts (platform/files.hpp).
#include "app/command_line.hpp"

namespace gr {
namespace {

void AddAssetsOption(CLI::App& app, AppOptions& o) {
  app.add_option_function<std::string>(
         "--assets",
         [&o](const std::string& dir) {
           if (dir.empty()) throw CLI::ValidationError("--assets", "must name a folder");
           o.assets = dir;
         },
         "folder of the game's data (tracks, cars); default: $GR_ASSETS, else share/garage-racer beside "
         "the executable's folder, else the source tree for a build-tree run")
      ->type_name("DIR");
}

const CommandLineRegistration assetsOptionPart{{.order = 5, .add = AddAssetsOption}};

}  // namespace
}  // namespace gr
