// DataFile: the line format shared by the game's data files (tracks, car tunings).
//
//   # a comment runs to the end of the line
//   [Section]              starts a named section (optional)
//   key value value ...    one entry per line; values are separated by blanks
//   key = value            the same (an "=" right after the key is skipped)
//
// Entries keep their file and line so that a loader can say exactly where a bad value stands.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace gr {

/// A bad data file: the message starts with "<file>:<line>: ".
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DataEntry {
  std::string key;
  std::vector<std::string> values;
  std::string section;
  int line = 0;
  /// The file name the entry came from (for messages).
  std::string file;

  /// Throws DataError unless the entry has exactly `n` values.
  void ExpectCount(size_t n) const;
  /// Throws DataError unless the entry has between `lo` and `hi` values.
  void ExpectCount(size_t lo, size_t hi) const;
  /// Value `i` as a finite number; throws DataError naming the key and the text.
  float Number(size_t i) const;
  /// Value `i` as a whole number.
  int Integer(size_t i) const;
  const std::string& Text(size_t i) const;
  /// Values i..i+2 as a vector, i..i+3 as a colour.
  Vec3 Vector3(size_t i) const;
  Color Colour(size_t i) const;
  /// The rest of the line from value `i`, blanks kept single.
  std::string Rest(size_t i) const;
  [[noreturn]] void Fail(const std::string& message) const;
};

class DataFile {
 public:
  /// Parses `text`; `fileName` only labels messages. Throws DataError for a malformed line.
  static DataFile Parse(std::string_view text, const std::string& fileName);
  /// Reads and parses a file; throws DataError when it cannot be read.
  static DataFile Load(const std::string& path);

  const std::vector<DataEntry>& Entries() const { return entries_; }
  const std::string& FileName() const { return file_; }
  /// Section names in file order.
  std::vector<std::string> Sections() const;
  /// Entries of one section (the unnamed section is "").
  std::vector<const DataEntry*> InSection(std::string_view section) const;
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  std::string file_;
  std::vector<DataEntry> entries_;
  std::vector<std::string> sections_;
};

/// The whole text of a file; throws DataError naming the path when it cannot be read.
std::string ReadDataText(const std::string& path);

/// The file name part of a path, for messages.
std::string BaseName(const std::string& path);

}  // namespace gr
