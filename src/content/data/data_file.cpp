/*
 * Reads line-based text into entries and hands out their values with checks. Parse cuts the text
 * into lines, strips comments, splits the rest into words and stamps each entry with its section,
 * line number and file name. Those stamps let the typed readers of DataEntry, which convert a
 * value at the moment it is asked for, report the exact place through Fail. Complaints about a
 * file as a whole go through DataFile::Fail, which has no line to give.
 */
#include "content/data/data_file.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/files.hpp"

namespace gr {
namespace {
// Runs of blanks count as one separator: "  a \t b " gives "a" and "b". Only spaces and tabs
// separate words.
std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    // Trailing blanks bring the scan to the end with no word begun, and this test keeps an empty
    // one out.
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}
}  // namespace

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void DataEntry::Fail(const std::string& message) const {
  throw DataError(fmt::format("{}:{}: {}", file, line, message));
}

void DataEntry::ExpectCount(size_t n) const {
  if (values.size() != n)
    Fail(fmt::format("\"{}\" takes {} value{}, found {}", key, n, n == 1 ? "" : "s", values.size()));
}

void DataEntry::ExpectCount(size_t lo, size_t hi) const {
  if (values.size() < lo || values.size() > hi)
    Fail(fmt::format("\"{}\" takes {} to {} values, found {}", key, lo, hi, values.size()));
}

const std::string& DataEntry::Text(size_t i) const {
  // The message counts from 1, so a missing index 0 is reported as value 1.
  if (i >= values.size()) Fail(fmt::format("\"{}\" is missing value {}", key, i + 1));
  return values[i];
}

float DataEntry::Number(size_t i) const {
  const std::string& t = Text(i);
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // The whole word must be used up: "12m" stops at the "m" and fails. strtod also accepts "inf"
  // and "nan", which isfinite turns away.
  if (end == t.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v))
    Fail(fmt::format("\"{}\": \"{}\" is not a number", key, t));
  return static_cast<float>(v);
}

int DataEntry::Integer(size_t i) const {
  const std::string& t = Text(i);
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(t.c_str(), &end, 10);
  // The limit of one thousand million fits a 32-bit int, so the cast below keeps the value. Base
  // 10 reads "010" as 10, and "1.5" fails at the point.
  if (end == t.c_str() || *end != '\0' || errno == ERANGE || v < -1000000000L || v > 1000000000L)
    Fail(fmt::format("\"{}\": \"{}\" is not a whole number", key, t));
  return static_cast<int>(v);
}

// Braces evaluate from left to right, so the first bad or missing component is the one reported.
Vec3 DataEntry::Vector3(size_t i) const { return {Number(i), Number(i + 1), Number(i + 2)}; }

Color DataEntry::Colour(size_t i) const {
  // With no fourth value the colour is opaque.
  Color c{Number(i), Number(i + 1), Number(i + 2), values.size() > i + 3 ? Number(i + 3) : 1.0f};
  for (int k = 0; k < 4; ++k)
    if (c[k] < 0.0f || c[k] > 1.0f) Fail(fmt::format("\"{}\": colour channels run from 0 to 1", key));
  return c;
}

std::string DataEntry::Rest(size_t i) const {
  std::string out;
  for (size_t k = i; k < values.size(); ++k) {
    if (!out.empty()) out += ' ';
    out += values[k];
  }
  return out;
}

DataFile DataFile::Parse(std::string_view text, const std::string& fileName) {
  DataFile f;
  f.file_ = fileName;
  std::string section;
  int lineNo = 0;
  size_t pos = 0;
  // The test includes equality so that text without a final newline, or ending in one, is handled
  // alike: after "a\n" one empty line follows and is skipped, and then `pos` passes the size.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Split does not treat a carriage return as a blank, so on a file with Windows line ends it
    // would stick to the last word and "5" would no longer read as a number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto words = Split(line);
    if (words.empty()) continue;
    if (words[0].front() == '[') {
      const std::string& w = words[0];
      // Fewer than three characters means an empty name such as "[]"; a name with a blank inside
      // arrives as two words and is refused too.
      if (words.size() != 1 || w.size() < 3 || w.back() != ']')
        throw DataError(
            fmt::format("{}:{}: a section header is one [Name] on its own line", fileName, lineNo));
      section = w.substr(1, w.size() - 2);
      f.sections_.push_back(section);
      continue;
    }
    DataEntry e;
    e.key = words[0];
    // The equals sign is dropped below if it is a word of its own; "width=12" without blanks is
    // one key with no values.
    e.values.assign(words.begin() + 1, words.end());
    // "key = value" reads the same as "key value".
    if (!e.values.empty() && e.values.front() == "=") e.values.erase(e.values.begin());
    e.section = section;
    e.line = lineNo;
    e.file = fileName;
    f.entries_.push_back(std::move(e));
  }
  return f;
}

std::string ReadDataText(const std::string& path) {
  std::string error;
  std::optional<std::string> text = ReadWholeFile(path, &error);
  if (!text) throw DataError(error);
  return std::move(*text);
}

DataFile DataFile::Load(const std::string& path) { return Parse(ReadDataText(path), BaseName(path)); }

std::vector<std::string> DataFile::Sections() const { return sections_; }

std::vector<const DataEntry*> DataFile::InSection(std::string_view section) const {
  // The pointers lead into this object's entries, so they must not outlive it.
  std::vector<const DataEntry*> out;
  for (auto& e : entries_)
    if (e.section == section) out.push_back(&e);
  return out;
}

void DataFile::Fail(const std::string& message) const {
  throw DataError(fmt::format("{}: {}", file_, message));
}

}  // namespace gr
