// Fuzzes the settings store's round trip through its file: arbitrary keys and values (quotes,
// SQL, invalid UTF-8; no NUL, which the store does not carry), some flushed and some not. After
// a reopen the store holds exactly what the last flush saved.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/settings_store.hpp"

namespace {

std::string FuzzPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::filesystem::path base = dir && *dir ? dir : "/tmp";
    return (base / ("gr_settings_fuzz_" + std::to_string(getpid()) + ".db")).string();
  }();
  return path;
}

void RemoveFiles(const std::string& path) {
  for (const char* side : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + side);
}

}  // namespace

// Input: records of [op][key length][key][value length][value]; op bit 0 flushes after the write.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzPath();
  RemoveFiles(path);
  std::map<std::string, std::string> saved, current;
  {
    gr::SettingsStore store(path);
    if (!store.Persistent()) std::abort();
    size_t i = 0;
    auto take = [&](std::string& out) {
      if (i >= size) return false;
      size_t n = data[i++] % 64;
      if (n > size - i) n = size - i;
      out.clear();
      for (size_t k = 0; k < n; ++k) out.push_back(data[i + k] == 0 ? '0' : static_cast<char>(data[i + k]));
      i += n;
      return true;
    };
    while (i < size) {
      const uint8_t op = data[i++];
      std::string key, value;
      if (!take(key)) break;
      take(value);
      store.Set(key, value);
      current[key] = value;
      if (store.Get(key) != value) std::abort();
      if (op & 1) {
        store.Flush();
        saved = current;
      }
    }
  }
  gr::SettingsStore reopened(path);
  if (!reopened.Persistent()) std::abort();
  for (auto& [key, value] : saved)
    if (!reopened.Has(key) || reopened.Get(key) != value) std::abort();
  for (auto& [key, value] : current)
    if (!saved.count(key) && reopened.Has(key)) std::abort();
  RemoveFiles(path);
  return 0;
}
