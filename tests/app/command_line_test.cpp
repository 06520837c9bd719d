// The game binary's command line: help, bad input, the headless run and the missing display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/game_process.hpp"

namespace gr {
namespace {

namespace fs = std::filesystem;

using Outcome = GameOutcome;

// Runs the game with `args` and without a display (or with `env` naming one); settings stay in
// memory unless `args` say.
Outcome Game(const std::string& args, const std::string& env = "") {
  // Runs the built binary as a process of its own, so the tests judge it by its exit code and its
  // two output streams.
  return RunGameProcess(GR_BINARY_DIR "/garage-racer", args, env);
}

// Looks for each name anywhere in the help text. An option missing from this list goes unnoticed,
// so a new core option has to be added here.
TEST(CommandLine, HelpListsEveryCoreOption) {
  Outcome r = Game("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* option : {"--headless", "--scene", "--frames", "--seed", "--step", "--settings", "--lang",
                             "--verbose", "--list-scenes", "--version"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option << " missing from --help:\n" << r.out;
}

// Bad usage gives exit code 2, which sets it apart from the 1 of a missing display. The single
// error line must begin with the program's name and mention the offending option or value.
TEST(CommandLine, BadOptionsAndValuesAreOneLineAndExitCode2) {
  // The second entry is the text the error must contain. The long seed is above
  // 18446744073709551615, the largest 64-bit value, which a later test passes as a valid seed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--bogus", "--bogus"},
      {"--headless --frames abc", "--frames"},
      {"--headless --frames -1", "--frames"},
      {"--headless --step 0", "--step"},
      {"--headless --step 1.5", "--step"},
      {"--headless --step -0.1", "--step"},
      {"--headless --step nan", "--step"},
      {"--headless --seed -1", "--seed"},
      {"--headless --seed 1e3", "--seed"},
      {"--headless --seed 99999999999999999999", "--seed"},
      {"--headless --lang de", "--lang"},
      {"--headless --scene", "--scene"},
      {"--headless --scene NoSuchScene", "NoSuchScene"},
      {"--headless stray", "stray"},
  };
  for (auto& [args, mentions] : cases) {
    Outcome r = Game(args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << args << "\n" << r.err;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << args << "\n" << r.err;
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // line has this prefix.
    EXPECT_EQ(r.err.rfind("garage-racer: ", 0), 0u) << args << "\n" << r.err;
  }
}

// Each names the option and, for a number, its real limits; nothing runs.
TEST(CommandLine, EmptyAndOutOfRangeValuesAreRefusedWithTheirLimits) {
  // The escaped quotes pass an empty value, which is different from leaving the value out. Other
  // cases have a number with trailing letters (12x), a step that is positive but below 0.0001, and
  // a lap count too big for 32 bits, which must not wrap into the allowed range. /dev/zero never
  // ends, so it has to be refused before it is read.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--headless --frames \"\"", "--frames: must be a whole number from 0 to 9223372036854775807"},
      {"--headless --frames 99999999999999999999", "from 0 to 9223372036854775807"},
      {"--headless --frames 12x", "--frames"},
      {"--headless --step \"\"", "--step: must be at least 0.0001 and at most 1 second"},
      {"--headless --step 1e-17", "at least 0.0001"},
      {"--headless --seed \"\"", "--seed"},
      {"--headless --settings \"\"", "--settings: needs a file path"},
      {"--screenshot \"\"", "--screenshot: needs a file path"},
      {"--headless --script \"\"", "--script: needs a file path"},
      {"--headless --script /dev/zero", "not a regular file"},
      {"--headless --script /", "is a folder"},
      {"race --headless --track Desert --laps \"\"", "--laps: must be a whole number from 1 to 1000"},
      {"race --headless --track Desert --laps 99999999999", "from 1 to 1000"},
      {"race --headless --track Desert --racers \"\"", "--racers: must be a whole number from 1 to 21"},
      {"race --headless --track Desert --max-seconds \"\"", "more than 0 and at most 10000000 seconds"},
      {"race --headless --track Desert --max-seconds 1e8", "at most 10000000 seconds"},
      {"soak --races \"\"", "--races"},
  };
  for (auto& [args, mentions] : cases) {
    Outcome r = Game(args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << args << "\n" << r.err;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << args << "\n" << r.err;
    // Empty standard output shows that the refusal came before any results were printed.
    EXPECT_EQ(r.out, "") << args;
  }
}

// Each option here is valid alone and only the combination is refused. The two subcommands are
// tried in both orders, so the check must not depend on which comes first.
TEST(CommandLine, OptionsThatCannotWorkTogetherAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--headless --script /dev/null race --track Desert", "--script"},
      {"--headless --script /dev/null soak --races 1", "--script"},
      {"--headless --scene SceneDesert race --track Desert", "--scene"},
      {"--scene SceneMainMenu soak --races 1", "--scene"},
      {"race --headless --track Desert soak --races 1", "one subcommand at a time"},
      {"soak --races 1 race --track Desert", "one subcommand at a time"},
      {"race --headless --track Desert --frames 10", "--frames"},
      {"soak --races 1 --frames 10", "--frames"},
  };
  for (auto& [args, mentions] : cases) {
    Outcome r = Game(args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
    EXPECT_EQ(r.ErrLines(), 1) << args << "\n" << r.err;
    EXPECT_NE(r.err.find(mentions), std::string::npos) << args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << args << " ran:\n" << r.out;
  }
}

// Options that matter only with a window do not stop a headless run: the exit code stays 0 and one
// line names all four.
TEST(CommandLine, WindowDrawingOptionsWithoutAWindowGetOneWarningLine) {
  Outcome r =
      Game("--headless --scene Empty --frames 2 --no-vsync --fullscreen --shadows off --show-frame-times");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.ErrLines(), 1) << r.err;
  for (const char* option : {"--no-vsync", "--fullscreen", "--shadows", "--show-frame-times"})
    EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
  // The same run without those options prints no errors, so the line above comes from them.
  EXPECT_EQ(Game("--headless --scene Empty --frames 2").err, "");
}

// Also covers the accepted limits: a step of 1 second and the seed 18446744073709551615, which is
// 2^64 - 1.
TEST(CommandLine, HeadlessRunsItsFramesAndExits0) {
  for (const char* args :
       {"--headless --frames 600", "--headless --frames 600 --scene Empty",
        "--headless --scene Empty --frames 3 --step 1 --seed 18446744073709551615 --lang ru",
        "--headless --scene Empty --frames 1 --verbose --settings :memory:"}) {
    Outcome r = Game(args);
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
  }
}

// A soak run must succeed when TMPDIR names a missing folder, is empty, or names a plain file.
TEST(CommandLine, SoakRunsWhateverTmpdirSays) {
  // The process id in the name keeps test runs going on at the same time apart.
  const fs::path file = fs::temp_directory_path() / ("gr_cli_tmpdir_file_" + std::to_string(getpid()));
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // game starts.
  std::ofstream(file) << "not a folder";
  for (const std::string& tmpdir : std::vector<std::string>{"/nonexistent/gr-tmp", "", file.string()}) {
    Outcome r = Game("soak --races 1 --max-laps 1 --max-racers 1", "TMPDIR=\"" + tmpdir + "\"");
    EXPECT_EQ(r.code, 0) << "TMPDIR=" << tmpdir << "\n" << r.err;
    EXPECT_NE(r.out.find("1 races, 0 failures"), std::string::npos) << r.out;
    // One line of warning about the folder is allowed but not required.
    EXPECT_LE(r.ErrLines(), 1) << r.err;
  }
  // The missing folder must not have been created by the run either.
  EXPECT_FALSE(fs::exists("/nonexistent/gr-tmp"));
  fs::remove(file);
}

// With no arguments the game wants a window. The message has to point to --headless as the way to
// run without one.
TEST(CommandLine, WithoutADisplayTheGameSaysSoInOneLineAndExits1) {
  Outcome r = Game("");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.ErrLines(), 1) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(CommandLine, ADisplayThatDoesNotAnswerIsOneLineAndExit1Too) {
  // Looks for a display number with neither a socket nor a lock file, so the game cannot reach a
  // real X server on this machine. If 900 is taken, 901 is tried, and so on.
  int n = 900;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
         fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
    ++n;
  Outcome r = Game("", "DISPLAY=:" + std::to_string(n));
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.ErrLines(), 1) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST(CommandLine, ListScenesNamesTheBuiltInScene) {
  Outcome r = Game("--list-scenes");
  EXPECT_EQ(r.code, 0);
  // The newline put in front lets the first line match too. With a newline on both sides the name
  // must fill a whole line, so a longer name containing "Empty" does not count.
  EXPECT_NE(("\n" + r.out).find("\nEmpty\n"), std::string::npos) << r.out;
}

TEST(CommandLine, RaceStatsFollowTheResultsAndNeedHeadless) {
  // Leaves out --headless so that the same text serves the refused windowed run at the end.
  const std::string race = "race --track SceneMountain --laps 1 --racers 3 --autopilot --stats";
  Outcome text = Game("--headless " + race);
  EXPECT_EQ(text.code, 0) << text.err;
  // The two newlines require a blank line between the results and the figures. The next search
  // starts at this position, so the finisher count must follow; if nothing was found, that search
  // starts at npos and fails as well.
  const size_t figures = text.out.find("\n\nplace changes after lap 1: ");
  EXPECT_NE(figures, std::string::npos) << text.out;
  EXPECT_NE(text.out.find("(3 of 3 racers finished)", figures), std::string::npos) << text.out;

  Outcome json = Game("--headless " + race + " --json");
  EXPECT_EQ(json.code, 0) << json.err;
  // The JSON output is one object that opens with the results; the stats follow as a second member
  // after the results array closes.
  EXPECT_EQ(json.out.rfind("{\"results\": [", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("], \"stats\": {\"place_changes_after_lap1\": "), std::string::npos) << json.out;

  Outcome windowed = Game(race);
  // Code 2 rather than 1: the option is refused before the missing display is reported.
  EXPECT_EQ(windowed.code, 2);
  EXPECT_EQ(windowed.ErrLines(), 1) << windowed.err;
  EXPECT_NE(windowed.err.find("--stats"), std::string::npos) << windowed.err;
}

}  // namespace
}  // namespace gr
