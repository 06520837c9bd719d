// The command line, assembled from parts that each live in their own file (core_options.cpp for
// the core options; a subcommand adds a file of its own with a CommandLineRegistration).
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app_options.hpp"

namespace gr {

class Engine;

struct CommandLinePart {
  /// Place in --help and in the order the hooks run; the core options are 0.
  int order = 100;
  /// Adds this part's options or subcommand to the parser; values go into `options`.
  std::function<void(CLI::App& app, AppOptions& options)> add = {};
  /// After a successful parse: an error text for a bad combination of values, or nullopt.
  std::function<std::optional<std::string>(const CLI::App& app, const AppOptions& options)> validate = {};
  /// With the engine made and the content registered, before any scene loads: an exit code when
  /// this part takes the run over (a subcommand), or nullopt to go on with the normal run.
  std::function<std::optional<int>(const CLI::App& app, const AppOptions& options, Engine& engine)> run = {};
};

/// Registers a part during static initialisation:
///   static const CommandLineRegistration registration{{.order = 10, .add = ..., .run = ...}};
struct CommandLineRegistration {
  explicit CommandLineRegistration(CommandLinePart part);
};

/// Every registered part, in order.
std::vector<const CommandLinePart*> CommandLineParts();

/// Parses the arguments into `options`. Returns the exit code to stop with (0 after --help or
/// --version, 2 after a bad option or value, with one line on stderr), or nullopt to run.
std::optional<int> ParseCommandLine(CLI::App& app, AppOptions& options, int argc, const char* const* argv);

/// The one-line error form used for every bad input on the command line.
void PrintUsageError(const std::string& message);
/// The one-line warning form: an option that is taken but does nothing in this run.
void PrintUsageWarning(const std::string& message);

// Values of options, read strictly: an empty text, trailing characters or a value out of range
// throw CLI::ValidationError naming the option and its real limits (CLI11's own conversions take
// "" as 0 and saturate what does not fit).
/// A whole number from `min` to `max`.
int64_t WholeNumberValue(const std::string& option, const std::string& text, int64_t min, int64_t max);
/// A number of seconds (decimal or with an exponent) from `min` to `max`; `minIncluded` says
/// whether `min` itself is allowed.
double SecondsValue(const std::string& option, const std::string& text, double min, bool minIncluded,
                    double max);
/// A text that must not be empty (a path, a name); `what` says what it names.
std::string NonEmptyValue(const std::string& option, const std::string& text, const std::string& what);

}  // namespace gr
