// UiScript: parsing with line-numbered errors, and steps acting on a small scene's widgets.
#include "platform/ui_script.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "menu/game_script_commands.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/settings_store.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

TEST(UiScriptParse, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"press A\n\n# c\npres B", "line 4: unknown command \"pres\"; the commands are: "},
      {"press", "line 1: press: expected press <object>"},
      {"press A B", "line 1: press: expected press <object>"},
      {"wait soon", "line 1: wait: expected a whole number of frames, got \"soon\""},
      {"wait -3", "line 1: wait: expected a whole number of frames, got \"-3\""},
      {"toggle T yes", "line 1: toggle: expected on or off, got \"yes\""},
      {"  type Name \"Ivan", "line 1: a quote is not closed"},
      {"choose D #x", "line 1: choose: expected #<index> with a whole number, got \"#x\""},
      {"wait-scene S later", "line 1: wait-scene: expected a whole number of frames, got \"later\""},
      {"autopilot maybe", "line 1: autopilot: expected on or off, got \"maybe\""},
  };
  for (const Case& c : cases) {
    UiScript script;
    // Added before Load, since Load itself throws on a command name it doesn't know.
    AddGameScriptCommands(script);
    try {
      script.Load(c.text);
      // Reached only when Load didn't throw. ADD_FAILURE records the failure without leaving the
      // test, so the remaining cases still run.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const UiScriptError& e) {
      // Only the first characters are compared, as many as the expected text has. The
      // unknown-command message goes on to list the commands, and this keeps the test from
      // depending on that list.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.error).size()), c.error) << e.what();
    }
  }
}

// The last argument may be given as bare words or in quotes. Bare words are joined by single
// spaces, so the double space in the first name collapses and the \r goes too. Quotes keep their
// spaces and turn \" into a plain quote. A text left out and an empty pair of quotes both give an
// empty string.
TEST(UiScriptParse, WordsQuotesAndRestText) {
  UiScript script;
  script.Load(
      "# setup\r\ntype Name Иван  Петров\r\ntype Name \"  a \\\"b\\\" \"\ntype Name\nexpect-text \"My "
      "Label\" \"\"\n");
  const auto& steps = script.Steps();
  // Fatal on purpose: the checks below index four steps, and the "# setup" line must not have
  // become one.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].line, 2);
  EXPECT_EQ(steps[0].args, (std::vector<std::string>{"Name", "Иван Петров"}));
  EXPECT_EQ(steps[1].args, (std::vector<std::string>{"Name", "  a \"b\" "}));
  EXPECT_EQ(steps[2].args, (std::vector<std::string>{"Name", ""}));
  EXPECT_EQ(steps[3].args, (std::vector<std::string>{"My Label", ""}));
  // A file that can't be read throws the same type as a bad line, so a caller needs one handler.
  EXPECT_THROW(script.LoadFile("/nonexistent/script.txt"), UiScriptError);
}

TEST(UiScriptParse, OnlyRegularFilesOfASaneSizeAreRead) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(::testing::TempDir()) / ("gr_script_files_" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left, as mkfifo fails when the
  // path already exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opening it to read would wait for a writer for ever
  const fs::path big = dir / "big.txt";
  {
    // The inner scope closes the stream, so every byte is on disk before the file is measured or
    // loaded.
    std::ofstream out(big, std::ios::binary);
    const std::string comment = "# " + std::string(1021, 'x') + "\n";  // 1 KiB a line
    // The <= writes one line more than the quotient. With a limit of 4096 bytes, for example, i
    // would run from 0 to 4 and give five lines, 5120 bytes, just over the limit.
    for (size_t i = 0; i <= UiScript::kMaxFileBytes / comment.size(); ++i) out << comment;
  }
  const fs::path atLimit = dir / "at_limit.txt";
  {
    std::ofstream out(atLimit, std::ios::binary);
    // The fixed parts take 10 bytes: 7 for "wait 1" with its newline, 2 for "# " and 1 for the
    // last newline. The filler makes up the rest, so the file is exactly as large as allowed.
    out << "wait 1\n# " << std::string(UiScript::kMaxFileBytes - 10, 'x') << '\n';
  }
  ASSERT_EQ(fs::file_size(atLimit), UiScript::kMaxFileBytes);
  const std::pair<std::string, const char*> refused[] = {
      {"/dev/zero", "is not a regular file"},
      {dir.string(), "is a folder"},
      {fifo.string(), "is not a regular file"},
      {big.string(), "is larger than a script may be"},
      {(dir / "missing.txt").string(), "there is no script file"},
  };
  // The message must hold both the reason and the path, so that a user can tell which file was
  // refused.
  for (auto& [path, says] : refused) {
    UiScript script;
    try {
      script.LoadFile(path);
      ADD_FAILURE() << "read " << path;
    } catch (const UiScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << path << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
  UiScript script;
  script.LoadFile(atLimit.string());
  // The limit is inclusive, and the long comment adds no step beside the one wait.
  EXPECT_EQ(script.Steps().size(), 1u);
  fs::remove_all(dir);
}

class UiScriptRunTest : public ::testing::Test {
 protected:
  // Builds a new engine with two scenes and enters Menu. FailingStepsStopWithTheirLine also calls
  // this by hand before each case, which replaces the engine but leaves clicks and clickFrames as
  // they were.
  void SetUp() override {
    EngineOptions options;
    options.settingsPath = ":memory:";
    engine = std::make_unique<Engine>(options);
    engine->RegisterScene("Menu", [this](Scene& s) {
      auto* button = s.CreateObject("Go")->AddComponent<Button>();
      button->AddListener([this] {
        ++clicks;
        clickFrames.push_back(engine->Time().frameCount);
        // The second click changes the scene from inside the button's own listener, so a script
        // can go from Menu to Race by pressing Go twice.
        if (clicks == 2) engine->LoadScene("Race");
      });
      auto* dd = s.CreateObject("Laps")->AddComponent<Dropdown>();
      dd->options = {"1", "3", "5"};
      s.CreateObject("Name")->AddComponent<TextInput>();
      s.CreateObject("Pursuit")->AddComponent<Toggle>();
      s.CreateObject("My Label")->AddComponent<TextLabel>("Car color");
      SceneObject* hidden = s.CreateObject("Hidden");
      hidden->AddComponent<Button>();
      // The object has a Button and still can't be pressed, because steps look for active objects
      // only.
      hidden->SetActive(false);
    });
    engine->RegisterScene("Race",
                          [](Scene& s) { s.CreateObject("Title")->AddComponent<WorldTextLabel>("Go!"); });
    ASSERT_TRUE(engine->LoadSceneNow("Menu"));
  }

  // Loads into the fixture's script, so a test can read Error() and Frames() afterwards. A parse
  // error leaves as an exception, while a failing step makes this return false.
  bool Run(const std::string& text, int64_t maxFrames = 1000) {
    script.Load(text);
    return script.Run(*engine, maxFrames);
  }

  std::unique_ptr<Engine> engine;
  UiScript script;
  int clicks = 0;
  std::vector<int64_t> clickFrames;
};

// One script covers the widgets and the scene change. Option indices start at 0, so "choose Laps
// #1" picks "3", the second option.
TEST_F(UiScriptRunTest, ActsOnWidgetsOneActionAFrame) {
  // The space in the value shows that expect-setting takes the rest of its line without quotes.
  engine->Settings().Set("Key", "a b");
  ASSERT_TRUE(
      Run("choose Laps 5\n"
          "expect-text Laps 5\n"
          "choose Laps #1\n"
          "type Name Иван\n"
          "toggle Pursuit on\n"
          "expect-toggle Pursuit on\n"
          "expect-text Name Иван\n"
          "expect-text \"My Label\" Car color\n"
          "expect-setting Key a b\n"
          "press Go\n"
          "press Go\n"
          "wait-scene Race\n"
          "expect-text Title Go!\n"
          "wait 10\n"))
      << script.Error().value_or("");
  // Laps is created by Menu alone, so finding nothing shows that the old scene's objects went with
  // it.
  auto* menuGone = engine->CurrentScene()->Find("Laps");
  EXPECT_EQ(menuGone, nullptr);
  EXPECT_EQ(clicks, 2);
  // Five actions before the first press, one a frame.
  EXPECT_EQ(clickFrames, (std::vector<int64_t>{5, 6}));
  EXPECT_EQ(script.Frames(), 17);
}

TEST_F(UiScriptRunTest, FailingStepsStopWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The waits of 2, 3 and 5 frames stay below the budget of 20 and report their own message, while
  // "wait 50" runs into the budget itself. Indices start at 0, so #3 is just past the three
  // options.
  const Case cases[] = {
      {"wait 1\npress Nobody", "line 2: press: no active object \"Nobody\" in scene \"Menu\""},
      {"press Hidden", "line 1: press: no active object \"Hidden\" in scene \"Menu\""},
      {"press Laps", "line 1: press: \"Laps\" has no Button"},
      {"choose Laps 4", "line 1: choose: \"Laps\" has no option \"4\"; the options are: 1, 3, 5"},
      {"choose Laps #3", "line 1: choose: \"Laps\" has 3 options, so no option #3"},
      {"expect-text Name x", "line 1: expect-text: \"Name\" shows \"\", expected \"x\""},
      {"expect-scene Race", "line 1: expect-scene: the scene is \"Menu\", expected \"Race\""},
      {"wait-scene Race 5", "line 1: wait-scene: still in scene \"Menu\" after 5 frames"},
      {"wait-object Title 3", "line 1: wait-object: no active object \"Title\" after 3 frames"},
      {"wait-until-results 2", "line 1: wait-until-results: no race results after 2 frames"},
      {"wait 50", "line 1: the script did not end within 20 frames"},
      {"quit\nwait 1", "line 2: the game quit before the script ended"},
  };
  for (const Case& c : cases) {
    // A new engine for each case, so frames already run or a scene left behind can't affect the
    // next.
    SetUp();
    UiScript fresh;
    AddGameScriptCommands(fresh);
    fresh.Load(c.text);
    EXPECT_FALSE(fresh.Run(*engine, 20)) << c.text;
    // Compared in full, unlike the parse errors above, so rewording a message means changing its
    // case here.
    EXPECT_EQ(fresh.Error().value_or(""), c.error);
  }
}

}  // namespace
}  // namespace gr
