// ProgramCache: linked shader programs kept on disk (glProgramBinary), so that a second start
// skips compiling and linking. One file per program, named by a hash of the driver's identity and
// the program's full source; a file that is unreadable, damaged, from another driver or refused
// by the driver is ignored and written anew. Nothing here is ever fatal: without a folder, or
// where the driver keeps no binaries, every program is simply built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gr {

class ProgramCache {
 public:
  /// `folder` empty: no cache. The folder is made when the first program is stored.
  explicit ProgramCache(std::string folder = {});

  /// Whether the current GL context can give and take program binaries; asks the driver once.
  bool Usable();
  /// The key of a program's source for the current driver.
  uint64_t Key(const std::string& vertex, const std::string& fragment) const;
  /// Gives `program` the stored binary for `key`; true when the driver linked it.
  bool Load(uint64_t key, uint32_t program);
  /// Stores `program`'s binary under `key` (written to a new file, then moved into place).
  void Store(uint64_t key, uint32_t program);

  const std::string& Folder() const { return folder_; }
  /// Programs taken from the cache and stored in it since this was made.
  int Loaded() const { return loaded_; }
  int Stored() const { return stored_; }

  /// The file of `key` (tests look at it).
  std::string PathOf(uint64_t key) const;

 private:
  std::string folder_;
  std::string driver_;
  int usable_ = -1;
  int loaded_ = 0, stored_ = 0;
};

/// 64-bit FNV-1a, the cache's hash.
uint64_t Fnv1a(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);

}  // namespace gr
