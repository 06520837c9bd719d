/*
 * Plays a text script against the running engine, for driving and checking the user interface.
 * Load splits the text into steps and checks each against the command table before anything runs.
 * Attach hooks a listener into the engine's frames, and each frame Tick runs steps until one acts,
 * waits or fails. Run does both jobs at once: it attaches and then steps the engine itself until
 * the script finishes, fails, runs out of frames or the game quits. The first error stops the
 * script until another Load clears it.
 */
#include "platform/ui_script.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/widgets.hpp"

namespace gr {

// Held by shared_ptr, so that the frame listener can watch it through a weak_ptr and do nothing
// once the UiScript is gone.
struct UiScript::State {
  std::map<std::string, Command> commands;
  std::vector<Step> steps;
  // Index of the step to run next; equal to steps.size() when none is left.
  size_t next = 0;
  // Frames the current step has already answered Waiting; back to 0 when the script moves on.
  int64_t waited = 0;
  // Counts the ticks in which the script was neither finished nor stopped, including the one that
  // ends it.
  int64_t frames = 0;
  bool attached = false;
  bool finished = false;
  std::optional<std::string> error;

  void Tick(Engine& engine);
  // Keeps the first error; a later call logs that one again instead of replacing it.
  void Stop(std::string message) {
    if (!error) error = std::move(message);
    Log::Write("script: " + *error);
  }
};

namespace {

// Limit for wait-scene and wait-object when the script gives none.
constexpr int64_t kDefaultWaitFrames = 600;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::optional<std::string> CheckOnOff(const std::string& word) {
  if (word == "on" || word == "off") return std::nullopt;
  return "expected on or off, got " + Quoted(word);
}

// An absent argument passes, because the frame count is optional for some commands; the argument
// count is checked separately in Load.
std::optional<std::string> CheckFrames(const std::vector<std::string>& args, size_t i) {
  if (args.size() <= i || UiScript::ParseFrames(args[i])) return std::nullopt;
  return "expected a whole number of frames, got " + Quoted(args[i]);
}

// The result of ParseFrames is dereferenced without a test, so a command using this needs
// CheckFrames on the same index as its check.
int64_t MaxFrames(const std::vector<std::string>& args, size_t i) {
  return args.size() > i ? *UiScript::ParseFrames(args[i]) : kDefaultWaitFrames;
}

// Returns a reference because Fail throws: the last line is reached only with a widget in hand.
template <class T>
T& WidgetOf(const UiScript::Context& c, SceneObject& o, const char* kind) {
  T* w = o.GetComponent<T>();
  if (!w) c.Fail(Quoted(o.Name()) + " has no " + kind);
  return *w;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

// The text a player reads on an object, and what kind of widget showed it.
std::optional<std::string> ShownText(const SceneObject& o) {
  // The first match wins, so an object with both an input and a label reports the input's text. An
  // empty text is still a text; nullopt means that none of these widgets is there.
  if (auto* w = o.GetComponent<TextInput>()) return w->Text();
  if (auto* w = o.GetComponent<Dropdown>()) return w->SelectedText();
  if (auto* w = o.GetComponent<TextLabel>()) return w->text;
  if (auto* w = o.GetComponent<RichTextLabel>()) return w->text;
  if (auto* w = o.GetComponent<WorldTextLabel>()) return w->text;
  return std::nullopt;
}

// Commands that change something return Acted, which ends the frame's work so that the next step
// sees the result a frame later. The wait and expect commands return Done, so several checks in a
// row look at the same frame.
void AddPlatformCommands(UiScript& s) {
  using Status = UiScript::Status;
  using Ctx = UiScript::Context;
  s.AddCommand("press", {.minArgs = 1, .maxArgs = 1, .usage = "press <object>", .run = [](Ctx& c) {
                           SceneObject& o = c.Find(c.step.args[0]);
                           auto& button = WidgetOf<Button>(c, o, "Button");
                           // A script may press only what a player could, so a disabled button is
                           // an error instead of a silent click.
                           if (!button.interactable) c.Fail(Quoted(o.Name()) + " is not interactable");
                           button.Click();
                           return Status::Acted;
                         }});
  s.AddCommand("choose", {.minArgs = 2,
                          .maxArgs = 2,
                          .usage = "choose <dropdown> <option>|#<index>",
                          .check = [](const std::vector<std::string>& a) -> std::optional<std::string> {
                            // Only the form of the index can be checked at load time; its range
                            // depends on the dropdown's options when the step runs. A lone "#" is
                            // left to be matched as option text.
                            if (a[1].size() > 1 && a[1][0] == '#' && !UiScript::ParseFrames(a[1].substr(1)))
                              return "expected #<index> with a whole number, got " + Quoted(a[1]);
                            return std::nullopt;
                          },
                          .run =
                              [](Ctx& c) {
                                SceneObject& o = c.Find(c.step.args[0]);
                                auto& dropdown = WidgetOf<Dropdown>(c, o, "Dropdown");
                                const std::string& want = c.step.args[1];
                                int index = -1;
                                // Exact text is tried before the index form, so an option that is
                                // itself called "#2" can be chosen by name. The first of equal
                                // options is taken.
                                for (size_t i = 0; i < dropdown.options.size(); ++i)
                                  if (dropdown.options[i] == want) {
                                    index = static_cast<int>(i);
                                    break;
                                  }
                                if (index < 0 && want.size() > 1 && want[0] == '#') {
                                  // The check has already proved the number valid. Indexes start
                                  // at 0: with options A and B, "#1" picks B and "#2" fails.
                                  const int64_t n = *UiScript::ParseFrames(want.substr(1));
                                  if (n >= static_cast<int64_t>(dropdown.options.size()))
                                    c.Fail(Quoted(o.Name()) + " has " +
                                           std::to_string(dropdown.options.size()) +
                                           " options, so no option " + want);
                                  index = static_cast<int>(n);
                                }
                                if (index < 0)
                                  c.Fail(Quoted(o.Name()) + " has no option " + Quoted(want) +
                                         "; the options are: " + Join(dropdown.options));
                                dropdown.SetValue(index);
                                return Status::Acted;
                              }});
  s.AddCommand(
      "type",
      {.minArgs = 1, .maxArgs = 2, .restText = true, .usage = "type <input> [text...]", .run = [](Ctx& c) {
         SceneObject& o = c.Find(c.step.args[0]);
         // args[1] exists even when the script gives no text, since Load pads it with an empty
         // string; "type name" therefore clears the input.
         WidgetOf<TextInput>(c, o, "TextInput").SetText(c.step.args[1]);
         return Status::Acted;
       }});
  s.AddCommand("toggle", {.minArgs = 2,
                          .maxArgs = 2,
                          .usage = "toggle <toggle> on|off",
                          .check = [](const std::vector<std::string>& a) { return CheckOnOff(a[1]); },
                          .run =
                              [](Ctx& c) {
                                SceneObject& o = c.Find(c.step.args[0]);
                                WidgetOf<Toggle>(c, o, "Toggle").SetIsOn(c.step.args[1] == "on");
                                return Status::Acted;
                              }});
  s.AddCommand("wait", {.minArgs = 1,
                        .maxArgs = 1,
                        .usage = "wait <frames>",
                        .check = [](const std::vector<std::string>& a) { return CheckFrames(a, 0); },
                        .run =
                            [](Ctx& c) {
                              // "wait 3" answers Waiting in three frames, with waited at 0, 1 and
                              // 2, and is Done in the fourth, where the following step runs too.
                              // "wait 0" passes at once.
                              return c.waited >= *UiScript::ParseFrames(c.step.args[0]) ? Status::Done
                                                                                        : Status::Waiting;
                            }});
  s.AddCommand("wait-scene", {.minArgs = 1,
                              .maxArgs = 2,
                              .usage = "wait-scene <scene> [max-frames]",
                              .check = [](const std::vector<std::string>& a) { return CheckFrames(a, 1); },
                              .run =
                                  [](Ctx& c) {
                                    Scene* scene = c.engine.CurrentScene();
                                    // The scene is tested before the limit, so one that arrives in
                                    // the very last frame still counts. With a limit of 0 the
                                    // scene must already be there.
                                    if (scene && scene->Name() == c.step.args[0]) return Status::Done;
                                    if (c.waited >= MaxFrames(c.step.args, 1))
                                      c.Fail("still in scene " + Quoted(scene ? scene->Name() : "") +
                                             " after " + std::to_string(c.waited) + " frames");
                                    return Status::Waiting;
                                  }});
  s.AddCommand("wait-object", {.minArgs = 1,
                               .maxArgs = 2,
                               .usage = "wait-object <object> [max-frames]",
                               .check = [](const std::vector<std::string>& a) { return CheckFrames(a, 1); },
                               .run =
                                   [](Ctx& c) {
                                     Scene* scene = c.engine.CurrentScene();
                                     // A missing scene is treated as not yet there and waited out,
                                     // unlike in c.Find, which would fail the script at once.
                                     if (scene && scene->Find(c.step.args[0])) return Status::Done;
                                     if (c.waited >= MaxFrames(c.step.args, 1))
                                       c.Fail("no active object " + Quoted(c.step.args[0]) + " after " +
                                              std::to_string(c.waited) + " frames");
                                     return Status::Waiting;
                                   }});
  s.AddCommand("expect-text", {.minArgs = 1,
                               .maxArgs = 2,
                               .restText = true,
                               .usage = "expect-text <object> [text...]",
                               .run = [](Ctx& c) {
                                 SceneObject& o = c.Find(c.step.args[0]);
                                 auto shown = ShownText(o);
                                 if (!shown) c.Fail(Quoted(o.Name()) + " shows no text");
                                 // The comparison is exact, including case and blanks. With no
                                 // text given, args[1] is empty and the object must show an empty
                                 // text.
                                 if (*shown != c.step.args[1])
                                   c.Fail(Quoted(o.Name()) + " shows " + Quoted(*shown) + ", expected " +
                                          Quoted(c.step.args[1]));
                                 return Status::Done;
                               }});
  s.AddCommand("expect-toggle", {.minArgs = 2,
                                 .maxArgs = 2,
                                 .usage = "expect-toggle <toggle> on|off",
                                 .check = [](const std::vector<std::string>& a) { return CheckOnOff(a[1]); },
                                 .run =
                                     [](Ctx& c) {
                                       SceneObject& o = c.Find(c.step.args[0]);
                                       const bool on = WidgetOf<Toggle>(c, o, "Toggle").IsOn();
                                       if (on != (c.step.args[1] == "on"))
                                         c.Fail(Quoted(o.Name()) + " is " + (on ? "on" : "off") +
                                                ", expected " + c.step.args[1]);
                                       return Status::Done;
                                     }});
  s.AddCommand("expect-scene",
               {.minArgs = 1, .maxArgs = 1, .usage = "expect-scene <scene>", .run = [](Ctx& c) {
                  const std::string& name = c.CurrentScene().Name();
                  if (name != c.step.args[0])
                    c.Fail("the scene is " + Quoted(name) + ", expected " + Quoted(c.step.args[0]));
                  return Status::Done;
                }});
  s.AddCommand("expect-setting", {.minArgs = 1,
                                  .maxArgs = 2,
                                  .restText = true,
                                  .usage = "expect-setting <key> [value...]",
                                  .run = [](Ctx& c) {
                                    // Get returns the empty text for an absent key, so leaving out
                                    // the value accepts both a missing setting and an empty one.
                                    const std::string value = c.engine.Settings().Get(c.step.args[0]);
                                    if (value != c.step.args[1])
                                      c.Fail("setting " + Quoted(c.step.args[0]) + " is " + Quoted(value) +
                                             ", expected " + Quoted(c.step.args[1]));
                                    return Status::Done;
                                  }});
  s.AddCommand("quit", {.usage = "quit", .run = [](Ctx& c) {
                          // As the last step, quit also lets the same tick mark the script
                          // finished, and Run looks at that before the quit request, so it counts
                          // as success.
                          c.engine.Quit();
                          return Status::Acted;
                        }});
}

std::string LinePrefix(int line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

// --- context

Scene& UiScript::Context::CurrentScene() const {
  // Fail throws, so callers get a usable reference and need no null test; the same holds for Find
  // below.
  Scene* scene = engine.CurrentScene();
  if (!scene) Fail("no scene is loaded");
  return *scene;
}

SceneObject& UiScript::Context::Find(const std::string& name) const {
  Scene& scene = CurrentScene();
  SceneObject* o = scene.Find(name);
  if (!o) Fail("no active object " + Quoted(name) + " in scene " + Quoted(scene.Name()));
  return *o;
}

void UiScript::Context::Fail(const std::string& message) const {
  // The message gets its line and command here, so Tick passes it on unchanged and adds a prefix
  // only to other exceptions.
  throw UiScriptError(LinePrefix(step.line) + step.command + ": " + message);
}

// --- runner

UiScript::UiScript() : state_(std::make_shared<State>()) { AddPlatformCommands(*this); }

UiScript::~UiScript() = default;

// A second command under the same name replaces the first. Add commands before Load, which refuses
// names it does not know; Tick looks the command up again by name when the step runs.
void UiScript::AddCommand(const std::string& name, Command command) {
  state_->commands[name] = std::move(command);
}

bool UiScript::HasCommand(const std::string& name) const { return state_->commands.count(name) != 0; }

std::optional<int64_t> UiScript::ParseFrames(std::string_view text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be a number: "12x" leaves ptr short of the end, "-3" is negative, and an
  // empty or overflowing text sets ec. All of them give nullopt.
  if (text.empty() || ec != std::errc() || ptr != end || v < 0) return std::nullopt;
  return v;
}

// Cuts a line at blanks. '\r' counts as one, so scripts with Windows line endings work.
std::vector<std::string> UiScript::SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string word;
    // A quote is special only at the start of a word: a"b keeps its quote as an ordinary
    // character, and backslashes outside quotes are plain text.
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char ch = line[i++];
        if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
        } else if (ch == '"') {
          closed = true;
          break;
        } else {
          word += ch;
        }
      }
      if (!closed) throw std::invalid_argument("a quote is not closed");
      if (i < line.size() && !blank(line[i]))
        throw std::invalid_argument("a blank must follow a closing quote");
    } else {
      while (i < line.size() && !blank(line[i])) word += line[i++];
    }
    // A quoted word is kept even when empty, so "" passes an empty argument.
    words.push_back(std::move(word));
  }
  return words;
}

void UiScript::Load(std::string_view text) {
  // Steps are collected here and stored only after the whole text has passed, so a bad script
  // throws and leaves the loaded one as it was.
  std::vector<Step> steps;
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    size_t first = line.find_first_not_of(" \t\r");
    // Only a line that starts with '#' is a comment; further along it belongs to the arguments, as
    // in "choose colour #1".
    if (first == std::string_view::npos || line[first] == '#') continue;

    std::vector<std::string> words;
    try {
      words = SplitWords(line);
    } catch (const std::invalid_argument& e) {
      throw UiScriptError(LinePrefix(lineNo) + e.what());
    }
    Step step;
    step.line = lineNo;
    step.command = words[0];
    auto it = state_->commands.find(step.command);
    if (it == state_->commands.end()) {
      std::vector<std::string> names;
      for (auto& [n, c] : state_->commands) names.push_back(n);
      throw UiScriptError(LinePrefix(lineNo) + "unknown command " + Quoted(step.command) +
                          "; the commands are: " + Join(names));
    }
    const Command& command = it->second;
    std::vector<std::string> args(words.begin() + 1, words.end());
    // Surplus words are joined into the last argument: with maxArgs 2, "type name Ann Lee" gives
    // "name" and "Ann Lee". Each gap becomes one space, so text with wider gaps must be quoted. A
    // restText command needs maxArgs of at least 1, because maxArgs - 1 would wrap around.
    if (command.restText && args.size() > command.maxArgs) {
      std::string rest;
      for (size_t i = command.maxArgs - 1; i < args.size(); ++i)
        rest += (i + 1 == command.maxArgs ? "" : " ") + args[i];
      args.resize(command.maxArgs - 1);
      args.push_back(rest);
    }
    if (args.size() < command.minArgs || args.size() > command.maxArgs)
      throw UiScriptError(LinePrefix(lineNo) + step.command + ": expected " + command.usage);
    // Done after the count check, so missing required arguments are still refused, and run may
    // read the optional last one without testing the size.
    if (command.restText && args.size() < command.maxArgs) args.resize(command.maxArgs);
    // The check sees the arguments joined and padded, just as run will get them.
    if (command.check)
      if (auto error = command.check(args))
        throw UiScriptError(LinePrefix(lineNo) + step.command + ": " + *error);
    step.args = std::move(args);
    steps.push_back(std::move(step));
    if (end == text.size()) break;
  }
  state_->steps = std::move(steps);
  // Rewinds for the new script and clears an earlier error, which would otherwise keep Tick idle.
  // The attached flag stays, because the listener is still registered with the engine.
  state_->next = 0;
  state_->waited = 0;
  state_->finished = false;
  state_->error.reset();
}

void UiScript::LoadFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The error_code form does not throw, so failures here also reach the caller as UiScriptError.
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) throw UiScriptError("there is no script file " + Quoted(path));
  if (fs::is_directory(status)) throw UiScriptError(Quoted(path) + " is a folder, not a script file");
  // A device, a pipe or a socket can be endless (/dev/zero): only files are scripts.
  if (!fs::is_regular_file(status)) throw UiScriptError(Quoted(path) + " is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UiScriptError("cannot read the script file " + Quoted(path));
  // Read one byte past the limit, so a file that grows while it is read is refused all the same.
  std::string text(kMaxFileBytes + 1, '\0');
  // A file shorter than the buffer sets the stream's eof and fail bits, which is the normal case.
  // The length comes from gcount, and only bad() is taken as a read error.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) throw UiScriptError("cannot read the script file " + Quoted(path));
  if (text.size() > kMaxFileBytes)
    throw UiScriptError(Quoted(path) + " is larger than a script may be (" + std::to_string(kMaxFileBytes) +
                        " bytes)");
  Load(text);
}

const std::vector<UiScript::Step>& UiScript::Steps() const { return state_->steps; }

// Runs one frame's share of the script. Done goes straight on to the next step, Acted goes on but
// leaves the rest for the next frame, and Waiting keeps the same step. For "press ok" followed by
// "expect-text title Hi", the press happens in one frame and the check in the next.
void UiScript::State::Tick(Engine& engine) {
  if (finished || error) return;
  ++frames;
  while (next < steps.size()) {
    const Step& step = steps[next];
    Context context{engine, step, waited};
    Status status;
    try {
      status = commands.at(step.command).run(context);
    } catch (const UiScriptError& e) {
      Stop(e.what());
      return;
    } catch (const std::exception& e) {
      Stop(LinePrefix(step.line) + step.command + ": " + e.what());
      return;
    }
    // next stays put, so the same step runs again next frame with waited one higher.
    if (status == Status::Waiting) {
      ++waited;
      return;
    }
    ++next;
    waited = 0;
    if (status == Status::Acted) break;
  }
  // Tested after the loop, so a script whose last step acted finishes in that same frame, and one
  // without steps finishes on its first tick.
  if (next >= steps.size()) finished = true;
}

void UiScript::Attach(Engine& engine) {
  // A second listener would tick the script twice per frame, so later calls do nothing, even with
  // another engine.
  if (state_->attached) return;
  state_->attached = true;
  // The listener must not own the state, or the engine would keep it alive after the UiScript is
  // destroyed.
  std::weak_ptr<State> weak = state_;
  engine.AddFrameListener([weak](Engine& e, double) {
    if (auto s = weak.lock()) s->Tick(e);
  });
}

// Returns true only when every step has run. Each pass advances the engine by its fixed step, and
// the script moves through the listener that Attach registered. The frame limit applies to this
// call alone.
bool UiScript::Run(Engine& engine, int64_t maxFrames) {
  Attach(engine);
  State& s = *state_;
  for (int64_t i = 0; i < maxFrames && !s.finished && !s.error && !engine.QuitRequested(); ++i)
    engine.Frame(engine.Options().fixedStep);
  // Comes before the quit test, so a script that finished or failed in the frame of the quit keeps
  // its own result.
  if (s.finished || s.error) return s.finished;
  // Names the line of the step that was still due, so the error shows where the script got stuck.
  const std::string where = s.next < s.steps.size() ? LinePrefix(s.steps[s.next].line) : std::string();
  if (engine.QuitRequested())
    s.Stop(where + "the game quit before the script ended");
  else
    s.Stop(where + "the script did not end within " + std::to_string(maxFrames) + " frames");
  return false;
}

bool UiScript::Finished() const { return state_->finished; }

const std::optional<std::string>& UiScript::Error() const { return state_->error; }

int64_t UiScript::Frames() const { return state_->frames; }

}  // namespace gr
