/*
 * Keeps the registered parts in one list and drives them through a parse. ParseCommandLine first
 * lets the parts add their options, then has CLI11 parse the arguments, and calls the validate
 * hooks only once the whole line has parsed. The value readers below report a bad text by throwing
 * CLI::ValidationError, which leaves app.parse as a ParseError and becomes one line on stderr and
 * exit code 2. The run hooks are left to the caller, which goes on when it gets nullopt.
 */
#include "app/command_line.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

namespace gr {
namespace {
std::vector<std::unique_ptr<CommandLinePart>>& Registry() {
  // Function-local: parts register from other files' static initialisers, in any order.
  static std::vector<std::unique_ptr<CommandLinePart>> parts;
  return parts;
}

// CLI11 messages can span lines (a list of extras); the error stays on one line.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
}  // namespace

CommandLineRegistration::CommandLineRegistration(CommandLinePart part) {
  // Each part has its own allocation, so pointers handed out by CommandLineParts stay valid when
  // the list grows.
  Registry().push_back(std::make_unique<CommandLinePart>(std::move(part)));
}

std::vector<const CommandLinePart*> CommandLineParts() {
  std::vector<const CommandLinePart*> out;
  for (auto& p : Registry()) out.push_back(p.get());
  // Stable, so parts with the same order keep the sequence in which they registered.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return out;
}

void PrintUsageError(const std::string& message) {
  std::fprintf(stderr, "garage-racer: %s (see --help)\n", OneLine(message).c_str());
}

void PrintUsageWarning(const std::string& message) {
  std::fprintf(stderr, "garage-racer: warning: %s\n", OneLine(message).c_str());
}

namespace {
std::string Shown(const std::string& text) { return "\"" + OneLine(text) + "\""; }

// Shortest decimal form of a limit: 1e-4 as 0.0001, 1e7 as 10000000.
std::string Limit(double v) {
  std::string s = fmt::format("{:f}", v);
  // The format gives six decimals: 0.000100 loses two zeros, while 10000000.000000 loses its zeros
  // and then the dot, where the loop stops so that the whole number keeps its own zeros.
  while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
    const bool dot = s.back() == '.';
    s.pop_back();
    if (dot) break;
  }
  return s;
}
}  // namespace

int64_t WholeNumberValue(const std::string& option, const std::string& text, int64_t min, int64_t max) {
  const std::string range = fmt::format("must be a whole number from {} to {}", min, max);
  if (text.empty()) throw CLI::ValidationError(option, range + " (got an empty value)");
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Both checks are needed: "12x" converts to 12 without an error but stops before the end, and a
  // number too large for 64 bits sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max)
    throw CLI::ValidationError(option, range + " (got " + Shown(text) + ")");
  return v;
}

double SecondsValue(const std::string& option, const std::string& text, double min, bool minIncluded,
                    double max) {
  const std::string range =
      fmt::format("must be {} {} and at most {} second{}", minIncluded ? "at least" : "more than", Limit(min),
                  Limit(max), max == 1.0 ? "" : "s");
  if (text.empty()) throw CLI::ValidationError(option, range + " (got an empty value)");
  double v = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan", so finiteness is tested. With min 0 and minIncluded
  // false, "0" is refused.
  const bool inRange = std::isfinite(v) && (minIncluded ? v >= min : v > min) && v <= max;
  if (ec != std::errc() || end != text.data() + text.size() || !inRange)
    throw CLI::ValidationError(option, range + " (got " + Shown(text) + ")");
  return v;
}

std::string NonEmptyValue(const std::string& option, const std::string& text, const std::string& what) {
  if (text.empty()) throw CLI::ValidationError(option, "needs " + what + " (got an empty value)");
  return text;
}

std::optional<int> ParseCommandLine(CLI::App& app, AppOptions& options, int argc, const char* const* argv) {
  for (auto* part : CommandLineParts())
    if (part->add) part->add(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
    PrintUsageError(e.what());
    return 2;
  }
  for (auto* part : CommandLineParts()) {
    if (!part->validate) continue;
    if (auto error = part->validate(app, options)) {
      PrintUsageError(*error);
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace gr
