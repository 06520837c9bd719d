/*
 * Finds the game's data folder once, keeps it for the whole process, and reads files whole. Locate
 * tries a named folder first and walks the candidates in order only when none is named; the first
 * that passes HoldsData is stored through Located. Path and File work from that stored value, and
 * Path runs the search itself if nothing has been stored yet.
 */
#include "platform/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace gr {
namespace {

namespace fs = std::filesystem;

// Empty until Locate succeeds or Path falls back. As a function-local static it is built on first
// use, so even code that runs before main can call it.
std::optional<std::string>& Located() {
  static std::optional<std::string> folder;
  return folder;
}

// The executable's own path, when the system tells it.
std::optional<fs::path> ExecutablePath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

bool Inside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(file, ec);
  if (ec) return false;
  const fs::path d = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  // Compares whole path components, not characters: /src/build/game lies inside /src/build, while
  // /src/build2/game does not. Reaching the folder's end means all its components matched.
  auto [end, ignored] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
  return end == d.end();
}

// The places tried when no folder is named, in order.
std::vector<std::string> Candidates() {
  std::vector<std::string> out;
#ifdef GR_PACKAGED_ASSETS
  // A build whose data comes packaged with the program at a fixed place (the browser's).
  out.push_back(GR_PACKAGED_ASSETS);
#endif
  if (auto exe = ExecutablePath()) {
    out.push_back((exe->parent_path() / GR_ASSETS_BESIDE_EXECUTABLE).lexically_normal().string());
    // A build tree's programs (the game, the tests, the benchmarks) use the sources' data.
    if (Inside(*exe, GR_BUILD_TREE)) out.push_back(GR_SOURCE_ASSETS);
  }
  return out;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error) {
  std::error_code ec;
  // Some systems let fopen open a folder and fail only on reading. A path that does not exist
  // gives false here, so fopen below supplies the reason.
  if (fs::is_directory(path, ec)) {
    if (error) *error = path + ": is a folder, not a file";
    return std::nullopt;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    if (error) *error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  std::string text;
  char buffer[16384];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  // A zero from fread means either end of file or an error; ferror tells which, and must be asked
  // before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    if (error) *error = path + ": cannot be read (a read error)";
    return std::nullopt;
  }
  return text;
}

bool AssetFolder::HoldsData(const std::string& folder) {
  std::error_code ec;
  return fs::is_directory(fs::path(folder) / "tracks", ec) && fs::is_directory(fs::path(folder) / "cars", ec);
}

bool AssetFolder::Locate(const std::string& chosen, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string named = chosen;
  std::string by = "--assets";
  if (named.empty())
    if (const char* env = std::getenv("GR_ASSETS"); env && *env) {
      named = env;
      by = "GR_ASSETS";
    }
  if (!named.empty()) {
    std::error_code ec;
    if (!fs::is_directory(named, ec))
      return fail("the game's data folder " + named + " (" + by + ") does not exist");
    if (!HoldsData(named))
      return fail("the folder " + named + " (" + by +
                  ") does not hold the game's data: it has no tracks/ and cars/");
    // Made absolute, so a later change of the working directory cannot shift it.
    Located() = fs::absolute(named, ec).lexically_normal().string();
    return true;
  }
  const std::vector<std::string> places = Candidates();
  for (const std::string& place : places)
    if (HoldsData(place)) {
      Located() = place;
      return true;
    }
  std::string tried;
  for (const std::string& place : places) tried += (tried.empty() ? "" : ", ") + place;
  return fail("the game's data folder is missing (looked in " + (tried.empty() ? "no place" : tried) +
              "); name it with --assets DIR or GR_ASSETS");
}

const std::string& AssetFolder::Path() {
  // Storing the fallback means later calls do not search the disk again. The returned reference
  // shows the new folder after a later successful Locate.
  if (!Located() && !Locate("", nullptr)) Located() = GR_SOURCE_ASSETS;
  return *Located();
}

std::string AssetFolder::File(std::string_view relative) { return Path() + "/" + std::string(relative); }

}  // namespace gr
