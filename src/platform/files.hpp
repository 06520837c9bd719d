// Files: the game's data folder, found once at start-up, and reading a whole file. Game code reaches
// the file system only through here, so that where the data lives (a build tree, an installed
// prefix, a browser's packaged files) is decided in one place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gr {

/// The whole file, or nullopt with a one-line reason (naming the path) in `error`.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

class AssetFolder {
 public:
  /// Finds the folder that holds the game's data (its tracks/ and cars/), the first of:
  ///  1. `chosen` (--assets DIR), else the environment variable GR_ASSETS: a folder named there
  ///     must hold the data, nothing else is tried;
  ///  2. beside the executable: <prefix>/share/garage-racer for <prefix>/bin/garage-racer;
  ///  3. the source tree's assets/, for a program run from the build tree it was built in.
  /// False with one line saying what is missing in `error`; the folder in use stays as it was.
  static bool Locate(const std::string& chosen, std::string* error);
  /// The folder in use. Before any Locate it locates once by itself (GR_ASSETS, then the places
  /// beside the executable and in the build tree); if that finds nothing, it is the source tree's
  /// assets/, so that a file read from it fails with a message naming a real path.
  static const std::string& Path();
  /// A path below the folder in use: Path() + "/" + relative.
  static std::string File(std::string_view relative);
  /// Whether `folder` holds the game's data.
  static bool HoldsData(const std::string& folder);
};

}  // namespace gr
