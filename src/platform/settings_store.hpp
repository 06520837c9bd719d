// SettingsStore: the persistent string store, kept in memory and saved to SQLite on Flush.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace gr {

class SettingsStore {
 public:
  /// Opens (or creates) the store at `path` and reads every value. A file that is not a readable
  /// settings database is moved aside (a log line says where) and an empty store takes its place;
  /// a file or folder that cannot be written keeps its values readable but holds changes in
  /// memory only (one log line); if nothing works the store lives in memory, so the game still
  /// plays. "" and ":memory:" make an in-memory store.
  explicit SettingsStore(const std::string& path);
  /// An in-memory store (tests, and the fallback above).
  SettingsStore();
  /// Closes the file; writes not flushed by then are dropped (the game saves when a race starts).
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The value under `key`, or the empty text when absent. Keys and values are plain text:
  /// quotes, SQL or any bytes but NUL are stored as they are.
  std::string Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  /// Writes a value: read back at once, durable after the next Flush.
  void Set(std::string_view key, std::string_view value);
  /// Makes every write so far durable, all or nothing. A failure is logged once and the writes
  /// stay pending for the next Flush; nothing written before is damaged.
  void Flush();
  const std::string& Path() const { return path_; }
  /// False when the store holds changes in memory only (the file could not be used or written).
  bool Persistent() const;

  /// Where the game keeps its settings: GR_SETTINGS (a file path) if set, else
  /// $XDG_DATA_HOME/garage-racer/settings.db (an absolute XDG_DATA_HOME only), else
  /// ~/.local/share/garage-racer/settings.db.
  static std::string DefaultPath();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace gr
