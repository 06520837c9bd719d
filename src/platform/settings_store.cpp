#include "platform/settings_store.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/log.hpp"
#include "platform/persistent_files.hpp"

namespace gr {

// The values live in memory for the whole run; the file is read once when the store opens and
// written only by Flush, in one transaction, so a crash or a full disk loses at most the
// unflushed writes and never leaves a half-written file (SQLite's journal sees to that).
using Values = std::map<std::string, std::string, std::less<>>;

struct SettingsStore::Impl {
  sqlite3* db = nullptr;  // nullptr: memory only
  Values values;
  Values unflushed;
  bool warnedFlush = false;

  ~Impl() { Close(); }
  void Close() {
    if (db) sqlite3_close(db);
    db = nullptr;
  }
};

namespace {

enum class OpenResult { Ok, Broken, ReadOnly, Unusable };

bool IsBrokenCode(int rc) {
  rc &= 0xff;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

std::string ErrorText(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Checks the file and reads every value of an open connection. Broken: the file is damaged or
// not ours; Unusable: it could not be read (locked, no access), which says nothing about it.
OpenResult ReadAll(sqlite3* db, Values& values, std::string& why) {
  values.clear();
  auto failed = [&](int rc) {
    why = sqlite3_errmsg(db);
    return IsBrokenCode(rc) ? OpenResult::Broken : OpenResult::Unusable;
  };
  // A damaged file can open and still fail here, or report what is wrong as rows.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    sqlite3_finalize(st);
    return failed(rc);
  }
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  std::string verdict = text ? text : "integrity check failed";
  sqlite3_finalize(st);
  if (verdict != "ok") {
    // SQLite lists every problem on lines of their own; the first says enough for a log line.
    std::string first;
    for (size_t at = 0; at < verdict.size() && (first.empty() || first.rfind("***", 0) == 0);) {
      size_t end = verdict.find('\n', at);
      first = verdict.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? verdict.size() : end + 1;
    }
    why = "integrity check: " + first;
    return OpenResult::Broken;
  }

  bool hasTable = false;
  rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'", -1,
                          &st, nullptr);
  if (rc == SQLITE_OK) hasTable = sqlite3_step(st) == SQLITE_ROW;
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) return failed(rc);
  if (!hasTable) return OpenResult::Ok;
  rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    // A table of that name without our columns: not our file.
    why = sqlite3_errmsg(db);
    return rc == SQLITE_ERROR || IsBrokenCode(rc) ? OpenResult::Broken : OpenResult::Unusable;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto column = [&](int i) {
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))) : std::string();
    };
    values[column(0)] = column(1);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? OpenResult::Ok : failed(rc);
}

// A WAL file in a folder that refuses its side files cannot be read the usual way; opened as
// immutable it can (a cleanly closed WAL file holds everything in the main file).
bool ReadImmutable(const std::string& path, Values& values) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      uri += hex;
    } else {
      uri += c;
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  std::string why;
  bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
            ReadAll(db, values, why) == OpenResult::Ok;
  sqlite3_close(db);
  if (!ok) values.clear();
  return ok;
}

// The one statement every save runs, once per value.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

enum class WriteCheck { Writable, ReadOnly, BadTable };

// Whether a save can work, asked of SQLite itself: the save's own upsert, in a transaction that is
// rolled back, so nothing changes. It answers at once whether the file and its folder take a write
// (a rollback journal is made beside the file on the first changed page) and whether the settings
// table takes the upsert (no key constraint, a key of another type, a view). Another game saving
// at the same moment is no answer either way: the file counts as writable and Flush retries.
WriteCheck CheckWrite(sqlite3* db, std::string& why) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, kUpsert, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, "settings write check", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "", -1, SQLITE_STATIC);
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:  // the disk may have room by the next save; Flush says so when it fails
      return WriteCheck::Writable;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR:
      return WriteCheck::ReadOnly;
    default:  // SQLITE_ERROR, SQLITE_MISMATCH, SQLITE_CONSTRAINT, ...: the table is not one we can use
      return WriteCheck::BadTable;
  }
}

// Opens `path`, reading every value into `values`. On ReadOnly the values are those of the file;
// otherwise on failure they are empty and `why` says what went wrong.
OpenResult OpenFile(const std::string& path, sqlite3*& opened, Values& values, std::string& why) {
  namespace fs = std::filesystem;
  values.clear();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = ErrorText(db, rc);
    sqlite3_close(db);
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && ReadImmutable(path, values)) return OpenResult::ReadOnly;
    return OpenResult::Unusable;
  }
  sqlite3_busy_timeout(db, 2000);
  OpenResult read = ReadAll(db, values, why);
  if (read != OpenResult::Ok) {
    sqlite3_close(db);
    std::error_code ec;
    if (read == OpenResult::Unusable && fs::is_regular_file(path, ec) && ReadImmutable(path, values))
      return OpenResult::ReadOnly;
    values.clear();
    return read;
  }
  if (sqlite3_db_readonly(db, "main") == 1) {
    why = "the file is write-protected";
    sqlite3_close(db);
    return OpenResult::ReadOnly;
  }
  rc = sqlite3_exec(
      db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)", nullptr,
      nullptr, nullptr);
  const int primary = rc & 0xff;
  if (rc != SQLITE_OK && primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN) {
    why = sqlite3_errmsg(db);
    sqlite3_close(db);
    values.clear();
    return IsBrokenCode(rc) ? OpenResult::Broken : OpenResult::Unusable;
  }
  switch (CheckWrite(db, why)) {
    case WriteCheck::Writable:
      // WAL: a flush is one synced append, and a reader never blocks the writer. Without it (a
      // file system that cannot share memory, a folder that refuses the side files) the rollback
      // journal does the same job, only slower. Switched after the check, so a file that is
      // moved aside is kept as it was found.
      sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
      opened = db;
      return OpenResult::Ok;
    case WriteCheck::ReadOnly:
      why = "it cannot be written: " + why;
      sqlite3_close(db);
      return OpenResult::ReadOnly;
    case WriteCheck::BadTable:
      why = "its settings table cannot be saved to: " + why;
      sqlite3_close(db);
      values.clear();
      return OpenResult::Broken;
  }
  sqlite3_close(db);
  return OpenResult::Unusable;
}

// Moves the file (and SQLite's side files, which belong to it) to a free ".broken" name.
bool MoveAside(const std::string& path, std::string& aside, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  aside = path + ".broken";
  for (int i = 1; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++i)
    aside = path + ".broken" + std::to_string(i);
  fs::rename(path, aside, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    std::error_code sideEc;
    if (fs::exists(path + side, sideEc)) fs::rename(path + side, aside + side, sideEc);
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()), path_(":memory:") {}

SettingsStore::SettingsStore(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
  if (path.empty() || path == ":memory:") return;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);

  std::string why;
  switch (OpenFile(path, impl_->db, impl_->values, why)) {
    case OpenResult::Ok:
      return;
    case OpenResult::ReadOnly:
      Log::Warn("settings file " + path + " cannot be written (" + why +
                "); changes are kept in memory for this run");
      return;
    case OpenResult::Unusable:
      impl_->values.clear();
      Log::Warn("settings file " + path + " cannot be used (" + why +
                "); settings are kept in memory for this run");
      return;
    case OpenResult::Broken:
      break;
  }
  impl_->values.clear();
  std::string aside, moveWhy;
  if (!MoveAside(path, aside, moveWhy)) {
    Log::Warn("settings file " + path + " is not a usable settings database (" + why +
              ") and cannot be moved aside (" + moveWhy + "); settings are kept in memory for this run");
    return;
  }
  Log::Warn("settings file " + path + " was not a usable settings database (" + why + "); moved it to " +
            aside + " and started with empty settings");
  if (OpenFile(path, impl_->db, impl_->values, why) != OpenResult::Ok) {
    impl_->values.clear();
    Log::Warn("settings file " + path + " cannot be created (" + why +
              "); settings are kept in memory for this run");
  }
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::Persistent() const { return impl_->db != nullptr; }

std::string SettingsStore::Get(std::string_view key) const {
  auto it = impl_->values.find(key);
  return it == impl_->values.end() ? std::string() : it->second;
}

bool SettingsStore::Has(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void SettingsStore::Set(std::string_view key, std::string_view value) {
  impl_->values.insert_or_assign(std::string(key), std::string(value));
  impl_->unflushed.insert_or_assign(std::string(key), std::string(value));
}

void SettingsStore::Flush() {
  Impl& m = *impl_;
  if (!m.db) {
    m.unflushed.clear();
    return;
  }
  if (m.unflushed.empty()) return;
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_exec(m.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(m.db, kUpsert, -1, &st, nullptr);
  for (auto it = m.unflushed.begin(); rc == SQLITE_OK && it != m.unflushed.end(); ++it) {
    sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, it->second.data(), static_cast<int>(it->second.size()), SQLITE_STATIC);
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_OK) rc = sqlite3_exec(m.db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    m.unflushed.clear();
    m.warnedFlush = false;
    PersistFiles();
    return;
  }
  std::string why = sqlite3_errmsg(m.db);
  if (!sqlite3_get_autocommit(m.db)) sqlite3_exec(m.db, "ROLLBACK", nullptr, nullptr, nullptr);
  // The values stay in memory and unflushed, so a later Flush may still save them.
  if (!m.warnedFlush) Log::Warn("settings could not be saved to " + path_ + " (" + why + "); will retry");
  m.warnedFlush = true;
}

std::string SettingsStore::DefaultPath() {
  if (const char* env = std::getenv("GR_SETTINGS"); env && *env) return env;
  // The XDG base directory rules ignore a relative XDG_DATA_HOME.
  // Each case builds its own string: assigning the one-character literal "." to a std::string makes
  // g++ 12 at -O3 report a false -Wrestrict inside the string's copy (GCC bug 105329).
  constexpr const char* kFile = "/garage-racer/settings.db";
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + kFile;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share" + kFile;
  return std::string(".") + kFile;
}

}  // namespace gr
