#include "app/command_line.hpp"

#include <algorithm>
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
  Registry().push_back(std::make_unique<CommandLinePart>(std::move(part)));
}

std::vector<const CommandLinePart*> CommandLineParts() {
  std::vector<const CommandLinePart*> out;
  for (auto& p : Registry()) out.push_back(p.get());
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->order < b->order; });
  return out;
}

void PrintUsageError(const std::string& message) {
  std::fprintf(stderr, "garage-racer: %s (see --help)\n", OneLine(message).c_str());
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
