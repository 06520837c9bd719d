// SettingsStore: the persistent string store, on SQLite.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gr {

class SettingsStore {
 public:
  /// Opens (or creates) the store at `path`. A file that is not a readable settings database
  /// is moved aside (a log line says where) and an empty store takes its place; if even that
  /// fails the store lives in memory only, so the game still plays.
  explicit SettingsStore(const std::string& path);
  /// An in-memory store (tests, and the fallback above).
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The value under `key`, or the empty text when absent.
  std::string Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  /// Writes a value; it is durable after the next Flush.
  void Set(std::string_view key, std::string_view value);
  /// Makes every write so far durable. A crash loses at most what was not flushed.
  void Flush();
  const std::string& Path() const { return path_; }
  /// False when the store fell back to memory (the file could not be used).
  bool Persistent() const;

  /// Where the game keeps its settings: GR_SETTINGS (a file path) if set, else
  /// $XDG_DATA_HOME/garage-racer/settings.db, else ~/.local/share/garage-racer/settings.db.
  static std::string DefaultPath();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace gr
