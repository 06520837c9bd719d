#include "platform/settings_store.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/log.hpp"

namespace gr {

// Writes go to an open transaction that Flush commits, so a crash loses at most the unflushed
// writes; SQLite's journal keeps the file whole.
struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  bool inTransaction = false;
  bool persistent = false;

  ~Impl() {
    if (db) {
      if (inTransaction) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
  }
  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool Open(const std::string& path) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) return Fail();
    sqlite3_busy_timeout(db, 2000);
    if (!Exec("PRAGMA journal_mode=WAL") && !Exec("PRAGMA journal_mode=DELETE")) return Fail();
    if (!Exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"))
      return Fail();
    // A damaged file can open and still fail here.
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!ok) return Fail();
    persistent = true;
    return true;
  }
  bool Fail() {
    if (db) sqlite3_close(db);
    db = nullptr;
    return false;
  }
  void OpenMemory() {
    sqlite3_open(":memory:", &db);
    Exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
    persistent = false;
  }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()), path_(":memory:") { impl_->OpenMemory(); }

SettingsStore::SettingsStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (impl_->Open(path)) return;
  if (fs::exists(p, ec)) {
    std::string aside = path + ".broken";
    for (int i = 1; fs::exists(aside, ec); ++i) aside = path + ".broken" + std::to_string(i);
    fs::rename(p, aside, ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    if (!ec) {
      Log::Warn("settings file " + path + " was not a readable settings database; moved it to " + aside +
                " and started with empty settings");
      if (impl_->Open(path)) return;
    }
  }
  Log::Warn("settings file " + path + " cannot be used; settings are kept in memory for this run");
  impl_->OpenMemory();
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::Persistent() const { return impl_->persistent; }

std::string SettingsStore::Get(std::string_view key) const {
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(impl_->db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
    return out;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    int n = sqlite3_column_bytes(st, 0);
    if (text) out.assign(text, static_cast<size_t>(n));
  }
  sqlite3_finalize(st);
  return out;
}

bool SettingsStore::Has(std::string_view key) const {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(impl_->db, "SELECT 1 FROM settings WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool has = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  return has;
}

void SettingsStore::Set(std::string_view key, std::string_view value) {
  if (!impl_->inTransaction) impl_->inTransaction = impl_->Exec("BEGIN IMMEDIATE");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(impl_->db, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &st, nullptr) != SQLITE_OK)
    return;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) Log::Warn(std::string("settings write failed: ") + sqlite3_errmsg(impl_->db));
  sqlite3_finalize(st);
}

void SettingsStore::Flush() {
  if (impl_->inTransaction) {
    if (!impl_->Exec("COMMIT")) Log::Warn(std::string("settings flush failed: ") + sqlite3_errmsg(impl_->db));
    impl_->inTransaction = false;
  }
}

std::string SettingsStore::DefaultPath() {
  if (const char* env = std::getenv("GR_SETTINGS"); env && *env) return env;
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.local/share";
  else
    base = ".";
  return base + "/garage-racer/settings.db";
}

}  // namespace gr
