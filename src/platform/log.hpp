// The debug log: lines to stderr when verbose, and always to an in-memory sink that tests read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gr {

class Log {
 public:
  static void Write(std::string_view line);
  /// Also to stderr (off by default; --verbose turns it on).
  static void SetVerbose(bool on);
  static bool Verbose();
  /// Lines written since the last Clear (the sink keeps the most recent 10000).
  static const std::vector<std::string>& Lines();
  static void Clear();
  static bool Contains(std::string_view line);
  /// A line the player or operator must see whatever the verbosity (bad files, fallbacks).
  static void Warn(std::string_view line);
};

}  // namespace gr
