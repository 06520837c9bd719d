// UiScript: headless automation of whole play-throughs. A script is a text of one step a line,
// run from the engine's frames; each step finds scene objects by name (Scene::Find: active
// objects only) and acts on their widgets as a player would.
//
// The line format:
//   # comment                          blank lines and lines starting with # are skipped
//   press <object>                     Button::Click
//   choose <dropdown> <option>         Dropdown::SetValue of the option with that text; #N picks
//                                      option N (from 0)
//   type <input> [text...]             TextInput::SetText; the rest of the line, "" for empty
//   toggle <toggle> on|off             Toggle::SetIsOn
//   wait <frames>                      lets that many frames pass
//   wait-scene <scene> [max-frames]    until that scene is the current one (default 600 frames)
//   wait-object <object> [max-frames]  until an active object of that name exists (default 600)
//   expect-text <object> [text...]     the object's text is exactly the text: a TextInput's, a
//                                      Dropdown's selected option, else a TextLabel's,
//                                      RichTextLabel's or WorldTextLabel's
//   expect-toggle <toggle> on|off
//   expect-scene <scene>
//   expect-setting <key> [value...]    the settings store holds exactly that value
//   quit                               Engine::Quit; the script ends there
// Words are separated by blanks; "double quotes" keep blanks and allow an empty word, with \"
// and \\ inside. Game layers add commands of their own (AddCommand) before the script is loaded.
//
// Each frame, after the scene's per-frame calls, the runner carries out steps in order until one
// waits or one acts on a widget: one action per frame, as a player's clicks come, so a scene
// change that a click asks for is done before the next step looks at the scene.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

class Engine;
class Scene;
class SceneObject;

/// A bad script or a failed step; the message starts with "line N: ".
class UiScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UiScript {
 public:
  struct Step {
    int line = 0;
    std::string command;
    std::vector<std::string> args;
  };
  /// What a step did this frame.
  enum class Status {
    Done,     // finished without touching the game; the next step runs in the same frame
    Acted,    // finished and changed the game; the next step runs in the next frame
    Waiting,  // not yet; asked again next frame
  };
  struct Context {
    Engine& engine;
    const Step& step;
    /// Frames this step has already waited (0 on its first call).
    int64_t waited = 0;
    /// The current scene; throws a step error when there is none.
    Scene& CurrentScene() const;
    /// The active object of that name in the current scene; throws a step error when there is none.
    SceneObject& Find(const std::string& name) const;
    /// Throws a UiScriptError "line N: <command>: <message>".
    [[noreturn]] void Fail(const std::string& message) const;
  };
  struct Command {
    /// Arguments after the command word; with restText the words from the last one on are
    /// joined by single blanks into one argument (which may then be empty).
    size_t minArgs = 0;
    size_t maxArgs = 0;
    bool restText = false;
    /// Shown in errors: "press <object>".
    std::string usage = {};
    /// Checks the arguments when the script is loaded: an error text, or nullopt.
    std::function<std::optional<std::string>(const std::vector<std::string>& args)> check = {};
    std::function<Status(Context& context)> run = {};
  };

  /// A script runner with the platform's commands.
  UiScript();
  ~UiScript();
  UiScript(const UiScript&) = delete;
  UiScript& operator=(const UiScript&) = delete;

  /// Adds or replaces a command (before Load).
  void AddCommand(const std::string& name, Command command);
  bool HasCommand(const std::string& name) const;

  /// Parses a script text; throws UiScriptError "line N: ..." for the first bad line.
  void Load(std::string_view text);
  /// Reads and parses a file. Anything but a regular file of at most kMaxFileBytes (a folder, a
  /// device, a pipe), or a file that cannot be read, throws UiScriptError naming it.
  void LoadFile(const std::string& path);
  static constexpr size_t kMaxFileBytes = 1 << 20;
  const std::vector<Step>& Steps() const;

  /// Runs the steps from the engine's frames from now on. The engine must outlive the runs'
  /// frames or the script must be done; a script attached once is not attached again.
  void Attach(Engine& engine);
  /// Headless: attaches, then runs frames until the script has finished or failed, the game
  /// quit, or `maxFrames` frames ran (then an error). True when every step finished.
  bool Run(Engine& engine, int64_t maxFrames);

  bool Finished() const;
  /// The error that stopped the script, if any.
  const std::optional<std::string>& Error() const;
  /// Frames the script has been running.
  int64_t Frames() const;

  /// A whole decimal number of frames (>= 0), or nothing.
  static std::optional<int64_t> ParseFrames(std::string_view text);
  /// Splits a line into words as described above; throws std::invalid_argument for an open quote.
  static std::vector<std::string> SplitWords(std::string_view line);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace gr
