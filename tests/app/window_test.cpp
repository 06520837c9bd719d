// The game in a window, under a private Xvfb with software GL: screenshots of real frames, clicks
// and touches that reach the widgets' listeners, Esc as the pause button, the immediate-mode GUI,
// Cyrillic glyphs in the font atlas, and the shaders on an OpenGL ES 3.0 context.
// Skipped when Xvfb is not installed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "app/window_xvfb.hpp"
#include "app/x11_screen.hpp"
#include "cars/car_painter.hpp"
#include "content/content.hpp"
#include "content/scenes/showcase_scene.hpp"
#include "effects/color_indicator.hpp"
#include "effects/color_saturation_brightness_picker.hpp"
#include "platform/draw_group.hpp"
#include "platform/engine.hpp"
#include "platform/immediate_gui.hpp"
#include "platform/render/png_writer.hpp"
#include "platform/render/render_test_scene.hpp"
#include "platform/render/ui_tree.hpp"
#include "platform/scene.hpp"
#include "platform/vehicle/waypoint_route.hpp"
#include "platform/widgets.hpp"
#include "platform/window/game_window.hpp"
#include "race/race_manager.hpp"

namespace {
// Set once this process opened a window of its own.
bool openedWindow = false;
}  // namespace

// Mesa's software driver leaves allocations behind that LeakSanitizer sees only after the driver
// was unloaded, so they cannot be suppressed by library name: a process that opened a window
// skips the leak check at exit (the renderer's own code is leak-checked in platform_tests).
extern "C" int __lsan_is_turned_off() { return openedWindow ? 1 : 0; }

namespace gr {
namespace {

class WindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new test::Xvfb;
    if (!server_->Start(1280, 720)) return;
    ::setenv("DISPLAY", server_->Display().c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (test::Xvfb::Program().empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
  }

  static std::filesystem::path Temp(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("gr_window_" + std::to_string(::getpid()) + "_" + name);
  }

  // Runs the game binary; returns its exit code and keeps what it printed.
  static int RunGame(const std::string& args, std::string* output = nullptr) {
    // The driver's leaks as above; the later detect_leaks wins over the one the caller set.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string cmd = std::string("ASAN_OPTIONS='") + (asan ? asan : "") +
                      ":detect_leaks=0' DISPLAY=" + server_->Display() +
                      " LIBGL_ALWAYS_SOFTWARE=1 " GR_BINARY_DIR "/garage-racer --settings :memory: " + args +
                      " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = ::pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A real frame: the right size, many colours, sky above ground.
  static void ExpectPicture(const std::filesystem::path& file, int w, int h) {
    PngImage img;
    std::string err;
    ASSERT_TRUE(ReadStoredPngFile(file.string(), img, &err)) << err;
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + img.channels <= img.pixels.size(); i += static_cast<size_t>(img.channels) * 7)
      colours.insert(img.pixels[i] | (img.pixels[i + 1] << 8) | (img.pixels[i + 2] << 16));
    EXPECT_GT(colours.size(), 50u) << "the frame is (nearly) one flat colour";
  }

  static test::Xvfb* server_;
};
test::Xvfb* WindowTest::server_ = nullptr;

// --- the binary

TEST_F(WindowTest, ScreenshotOfTheTestScene) {
  auto file = Temp("test_scene.png");
  std::string out;
  ASSERT_EQ(
      RunGame("--scene RenderTestScene --screenshot " + file.string() + " --frames 30 --size 1280x720", &out),
      0)
      << out;
  ExpectPicture(file, 1280, 720);
  PngImage img;
  ASSERT_TRUE(ReadStoredPngFile(file.string(), img, nullptr));
  // Sky at the top (blue over red), grass low on the left (green over blue).
  auto px = [&](int x, int y) {
    return &img.pixels[(static_cast<size_t>(y) * img.width + x) * img.channels];
  };
  EXPECT_GT(px(640, 200)[2], px(640, 200)[0]);
  EXPECT_GT(px(100, 400)[1], px(100, 400)[2]);
  std::filesystem::remove(file);
}

TEST_F(WindowTest, ScreenshotsOfTheGameScenes) {
  Engine probe;
  RegisterContent(probe);
  int ran = 0;
  for (const char* scene : {"SceneMainMenu", "SceneDesert", "SceneRodnyeProstory"}) {
    if (!probe.HasScene(scene)) continue;
    SCOPED_TRACE(scene);
    auto file = Temp(std::string(scene) + ".png");
    std::string out;
    ASSERT_EQ(RunGame(std::string("--scene ") + scene + " --screenshot " + file.string() +
                          " --frames 30 --size 800x600",
                      &out),
              0)
        << out;
    ExpectPicture(file, 800, 600);
    std::filesystem::remove(file);
    ++ran;
  }
  if (ran == 0) GTEST_SKIP() << "no game scenes are registered yet";
}

TEST_F(WindowTest, AScriptThatQuitsEndsTheScreenshotRunWithItsLastFrame) {
  auto file = Temp("quit.png");
  auto script = Temp("quit.txt");
  std::ofstream(script) << "wait 3\nquit\n";
  std::string out;
  // Far more frames than the script lasts: the run would take minutes if the quit were not heard.
  ASSERT_EQ(RunGame("--scene RenderTestScene --script " + script.string() + " --screenshot " + file.string() +
                        " --frames 1000000 --size 640x360",
                    &out),
            0)
      << out;
  ExpectPicture(file, 640, 360);
  std::filesystem::remove(file);
  std::filesystem::remove(script);
}

TEST_F(WindowTest, BadWindowOptionsAreRefused) {
  std::string out;
  EXPECT_EQ(RunGame("--headless --screenshot x.png", &out), 2);
  EXPECT_NE(out.find("need a window"), std::string::npos) << out;
  EXPECT_EQ(RunGame("--size 12x34", &out), 2);
  EXPECT_NE(out.find("--size"), std::string::npos) << out;
  EXPECT_EQ(RunGame("--scene RenderTestScene --frames 2 --screenshot /nonexistent-dir/x.png", &out), 1);
  EXPECT_NE(out.find("/nonexistent-dir/x.png"), std::string::npos) << out;
}

// --- in this process

class InProcessWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EngineOptions opt;
    opt.headless = false;
    opt.settingsPath = ":memory:";
    opt.language = language;
    engine = std::make_unique<Engine>(opt);
  }
  void TearDown() override {
    window.reset();
    engine.reset();
  }

  void Open(const std::string& scene, WindowOptions options = {}) {
    ASSERT_TRUE(engine->LoadSceneNow(scene));
    window = std::make_unique<GameWindow>(*engine);
    openedWindow = true;
    std::string err;
    options.vsync = false;
    ASSERT_TRUE(window->Open(options, &err)) << err;
    Frames(2);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) window->Frame(1.0 / 60.0);
  }
  // The centre of a drawn element, in window coordinates.
  SDL_Point CentreOf(const std::string& name) {
    for (const auto& e : window->Tree().Elements())
      if (e.object->Name() == name) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window->NativeWindow(), &ww, &wh);
        float k = static_cast<float>(ww) / static_cast<float>(window->DrawableWidth());
        return {static_cast<int>((e.rect.x + e.rect.width / 2) * k),
                static_cast<int>((e.rect.y + e.rect.height / 2) * k)};
      }
    ADD_FAILURE() << name << " is not drawn";
    return {0, 0};
  }
  void Mouse(SDL_Point p, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = SDL_GetWindowID(window->NativeWindow());
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.button.clicks = 1;
    ev.button.x = p.x;
    ev.button.y = p.y;
    SDL_PushEvent(&ev);
  }
  void Finger(SDL_FingerID id, SDL_Point p, Uint32 type) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window->NativeWindow(), &ww, &wh);
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.touchId = 1;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = static_cast<float>(p.x) / static_cast<float>(ww);
    ev.tfinger.y = static_cast<float>(p.y) / static_cast<float>(wh);
    SDL_PushEvent(&ev);
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = SDL_GetWindowID(window->NativeWindow());
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.sym = key;
    SDL_PushEvent(&ev);
  }

  std::optional<SystemLanguage> language;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<GameWindow> window;
};

Button* FindButton(Engine& e, const char* name) {
  SceneObject* o = e.CurrentScene()->Find(name);
  return o ? o->GetComponent<Button>() : nullptr;
}

// A window capture's pixel, counting rows from the top (the capture is bottom row first).
uint32_t CapturedPixel(const PngImage& img, int x, int y) {
  const size_t row = static_cast<size_t>(img.height - 1 - y);
  const uint8_t* p = &img.pixels[(row * img.width + x) * img.channels];
  return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

TEST_F(InProcessWindow, EveryFrameIsShownInTurnByTheTimeTheNextOneDraws) {
  // On software GL a frame is shown when the next one starts to draw: none may be lost or
  // shown out of turn, and the first is shown at once.
  RegisterRenderTestScene(*engine);
  ASSERT_TRUE(engine->LoadSceneNow(kRenderTestScene));
  window = std::make_unique<GameWindow>(*engine);
  openedWindow = true;
  std::string err;
  WindowOptions options;
  options.vsync = false;
  ASSERT_TRUE(window->Open(options, &err)) << err;
  const int x = 640, y = 40;  // sky
  auto drawSky = [&](Color c) {
    SceneEnvironment& env = engine->CurrentScene()->Environment();
    env.skyTop = env.skyHorizon = env.fogColor = c;
    window->CaptureNextFrame();
    window->Frame(1.0 / 60.0);
    return CapturedPixel(*window->Capture(), x, y);
  };
  const uint32_t red = drawSky({0.8f, 0.1f, 0.1f, 1.0f});
  ASSERT_TRUE(test::ShownPixel(window->NativeWindow(), x, y).has_value()) << "not an X11 window";
  EXPECT_EQ(*test::ShownPixel(window->NativeWindow(), x, y), red);
  const uint32_t blue = drawSky({0.1f, 0.1f, 0.8f, 1.0f});
  ASSERT_NE(blue, red);
  EXPECT_EQ(*test::ShownPixel(window->NativeWindow(), x, y), red);
  drawSky({0.1f, 0.8f, 0.1f, 1.0f});
  EXPECT_EQ(*test::ShownPixel(window->NativeWindow(), x, y), blue);
}

TEST_F(InProcessWindow, MouseClickAndTouchesReachTheButton) {
  RegisterRenderTestScene(*engine);
  Open(kRenderTestScene);
  Button* button = FindButton(*engine, "ButtonTest");
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  button->AddListener([&] { ++clicks; });
  SDL_Point at = CentreOf("ButtonTest");

  Mouse(at, true);
  Frames(1);
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(clicks, 0);  // a click comes on the release
  Mouse(at, false);
  Frames(1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 1);

  // A finger held on the button keeps it pressed over several frames, then clicks on lifting.
  Finger(7, at, SDL_FINGERDOWN);
  Frames(3);
  EXPECT_TRUE(button->IsPressed());
  Finger(7, at, SDL_FINGERUP);
  Frames(1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 2);
}

TEST_F(InProcessWindow, TypingGoesToTheFocusedTextInput) {
  RegisterRenderTestScene(*engine);
  Open(kRenderTestScene);
  auto* input = engine->CurrentScene()->Find("InputTest")->GetComponent<TextInput>();
  SDL_Point at = CentreOf("InputTest");
  Mouse(at, true);
  Mouse(at, false);
  Frames(1);
  ASSERT_TRUE(input->focused);
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  std::snprintf(ev.text.text, sizeof ev.text.text, "%s", "Ж");
  SDL_PushEvent(&ev);
  Key(SDLK_w, true);  // typing a letter does not drive
  Frames(1);
  EXPECT_EQ(input->Text(), "PlayerЖ");
  EXPECT_FALSE(engine->Input().Held(gr::Key::W));
  Key(SDLK_w, false);
  Key(SDLK_RETURN, true);
  Frames(1);
  EXPECT_FALSE(input->focused);
}

TEST_F(InProcessWindow, FindWidgetSeesTheSceneAsItStandsAfterASceneChange) {
  auto scene = [this](const std::string& name, const std::string& label, Vec2 offset) {
    engine->RegisterScene(name, [=](Scene& s) {
      SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<Canvas>();
      SceneObject* o = s.CreateObject(label, canvas);
      Place(o, {0, 0}, {0, 0}, offset, {200, 50});
      o->AddComponent<TextLabel>("text of " + label);
    });
  };
  scene("First", "FirstLabel", {10, 20});
  scene("Second", "SecondLabel", {300, 100});
  Open("First");
  ASSERT_TRUE(window->FindWidget("FirstLabel"));
  EXPECT_EQ(window->FindWidget("FirstLabel")->text, "text of FirstLabel");
  // The switch comes at the end of the frame, after that frame's widgets were laid out: what is
  // asked between frames is the new scene, not the last frame's picture of the old one.
  engine->LoadScene("Second");
  Frames(1);
  EXPECT_FALSE(window->FindWidget("FirstLabel"));
  auto second = window->FindWidget("SecondLabel");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "text of SecondLabel");
  Frames(1);
  const SDL_Point centre = CentreOf("SecondLabel");
  EXPECT_NEAR(second->x + second->width / 2, centre.x, 1.0);
  EXPECT_NEAR(second->y + second->height / 2, centre.y, 1.0);
  EXPECT_GT(second->width, 0.0f);
}

TEST_F(InProcessWindow, EscapeClicksThePauseButton) {
  int paused = 0;
  engine->RegisterScene("PauseTest", [&](Scene& s) {
    SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* b = s.CreateObject("ButtonPause", canvas);
    b->AddComponent<UiRect>();
    b->AddComponent<Button>()->AddListener([&] { ++paused; });
  });
  Open("PauseTest");
  Key(SDLK_ESCAPE, true);
  Key(SDLK_ESCAPE, false);
  Frames(1);
  EXPECT_EQ(paused, 1);
  // Hidden, the pause button is not there to click.
  engine->CurrentScene()->Find("ButtonPause")->SetActive(false);
  Key(SDLK_ESCAPE, true);
  Key(SDLK_ESCAPE, false);
  Frames(1);
  EXPECT_EQ(paused, 1);
}

struct GuiPanel : Component {
  int clicks = 0;
  bool lastOn = false;
  int width = 0;
  void OnGui() override {
    ImmediateGui& g = GetEngine().Gui();
    width = g.ScreenWidth();
    g.SetColor({1, 0.75f, 0.5f, 1});
    g.Label({10, 10, 200, 30}, "Skysphere : Sky");
    if (g.Button({100, 100, 110, 20}, "Next")) ++clicks;
    lastOn = g.Toggle({300, 100, 200, 30}, lastOn, "Toogle buttons");
  }
};

TEST_F(InProcessWindow, ImmediateGuiButtonsClickAtTheirPixels) {
  GuiPanel* panel = nullptr;
  engine->RegisterScene("GuiTest",
                        [&](Scene& s) { panel = s.CreateObject("Gui")->AddComponent<GuiPanel>(); });
  Open("GuiTest");
  EXPECT_EQ(panel->width, window->DrawableWidth());
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window->NativeWindow(), &ww, &wh);
  float k = static_cast<float>(ww) / static_cast<float>(window->DrawableWidth());
  SDL_Point next{static_cast<int>(155 * k), static_cast<int>(110 * k)};
  SDL_Point toggle{static_cast<int>(310 * k), static_cast<int>(115 * k)};
  // ImGui wants the pointer over a control for a frame before the press counts as on it.
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = next.x;
  move.motion.y = next.y;
  SDL_PushEvent(&move);
  Frames(2);
  Mouse(next, true);
  Frames(1);
  Mouse(next, false);
  Frames(2);
  EXPECT_EQ(panel->clicks, 1);
  move.motion.x = toggle.x;
  move.motion.y = toggle.y;
  SDL_PushEvent(&move);
  Frames(2);
  Mouse(toggle, true);
  Frames(1);
  Mouse(toggle, false);
  Frames(2);
  EXPECT_TRUE(panel->lastOn);
}

class RussianWindow : public InProcessWindow {
 protected:
  RussianWindow() { language = SystemLanguage::Russian; }
};

TEST_F(RussianWindow, FontAtlasHasCyrillicGlyphs) {
  RegisterRenderTestScene(*engine);
  Open(kRenderTestScene);
  EXPECT_EQ(engine->Language(), SystemLanguage::Russian);
  EXPECT_FALSE(window->Fonts().Path().empty());
  for (unsigned c : {0x0416u /* Ж */, 0x044Fu /* я */, 0x0401u /* Ё */, 0x0041u /* A */})
    EXPECT_TRUE(window->Fonts().HasGlyph(c)) << std::hex << c;
}

TEST_F(InProcessWindow, ShadersBuildOnAnEsContext) {
  RegisterRenderTestScene(*engine);
  ASSERT_TRUE(engine->LoadSceneNow(kRenderTestScene));
  window = std::make_unique<GameWindow>(*engine);
  openedWindow = true;
  WindowOptions options;
  options.gles = true;
  options.vsync = false;
  std::string err;
  if (!window->Open(options, &err)) {
    if (err.find("context") != std::string::npos) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << err;
    FAIL() << err;
  }
  window->CaptureNextFrame();
  Frames(1);
  ASSERT_NE(window->Capture(), nullptr);
  EXPECT_GT(window->GetRenderer().Stats().drawCalls, 3);
}

// Draws the current scene again, as it stands, and reads the picture back.
std::vector<uint8_t> DrawAgain(Renderer& renderer, Scene& scene, int w, int h) {
  renderer.Render(scene, w, h);
  std::vector<uint8_t> pixels;
  ReadFramebuffer(w, h, pixels);
  return pixels;
}

// Share of the pixels that differ by more than a few levels in any channel.
double Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > 8) {
        ++n;
        break;
      }
  return static_cast<double>(n) / static_cast<double>(a.size() / 4);
}

// The race's statics a test sets, put back when it ends.
struct RaceStaticsRestore {
  ~RaceStaticsRestore() {
    RaceManager::PlayerCarModel.reset();
    RaceManager::PlayerCarColor.reset();
    RaceManager::Results.reset();
    RaceManager::RaceManagerObject.Reset();
  }
};

TEST_F(InProcessWindow, MergedDrawingShowsWhatDrawingEachRendererOnItsOwnShows) {
  RegisterContent(*engine);
  RaceManager::PlayerCarModel = CarModel::Vaz2107;
  RaceManager::PlayerCarColor = CarColor::Red;
  const RaceStaticsRestore restore;
  Open("SceneRodnyeProstory");
  Frames(30);  // the grid is filled and the cars are painted
  Scene& scene = *engine->CurrentScene();
  RaceManager* race = RaceManager::RaceManagerObject.Get();
  ASSERT_NE(race, nullptr);
  SceneObject* player = race->Player.Get();
  ASSERT_NE(player, nullptr);
  // The window's renderer merges and keeps its merged meshes from frame to frame; a second one
  // in the same context draws every renderer on its own.
  Renderer& merging = window->GetRenderer();
  RenderOptions alone = merging.Options();  // the same quality as the window chose
  alone.merge = false;
  Renderer single(alone);
  std::string err;
  ASSERT_TRUE(single.Init(ShaderDialect::Desktop330, &err)) << err;
  struct Release {
    Renderer& r;
    ~Release() { r.Shutdown(); }
  } release{single};
  const int w = window->DrawableWidth(), h = window->DrawableHeight();

  // The same frame both ways, after each change the game makes.
  auto compare = [&](const char* what) {
    std::vector<uint8_t> merged = DrawAgain(merging, scene, w, h);
    std::vector<uint8_t> alone = DrawAgain(single, scene, w, h);
    EXPECT_LT(Differing(merged, alone), 0.005) << what;
    EXPECT_LT(merging.Stats().drawCalls * 3, single.Stats().drawCalls) << what;
    EXPECT_GT(merging.Stats().triangles, 0) << what;
    return merged;
  };
  for (ShadowMode mode : {ShadowMode::Blob, ShadowMode::Map}) {
    merging.Options().shadows = single.Options().shadows = mode;
    const std::vector<uint8_t> before = compare("the grid");
    EXPECT_GT(merging.Stats().simplerGroups, 0) << "the cars a little way up the grid, with simpler wheels";
    // Repainting slot by slot, hiding one part, hiding a piece of the scenery.
    CarPainter::Paint(CarModel::Vaz2107, *player, CarColor::Green);
    const std::vector<uint8_t> painted = compare("repainted");
    EXPECT_GT(Differing(before, painted), 0.003) << "the player's car in front of the camera changed colour";
    SceneObject* bonnet = player->FindDescendant("bonnet_ok");
    ASSERT_NE(bonnet, nullptr);
    bonnet->SetActive(false);
    compare("without its bonnet");
    bonnet->SetActive(true);
    SceneObject* gantry = scene.Find("StartGantry");
    ASSERT_NE(gantry, nullptr);
    gantry->SetActive(false);
    compare("without the gantry");
    gantry->SetActive(true);
    CarPainter::Paint(CarModel::Vaz2107, *player, CarColor::Red);
  }
}

// A moving mesh's transform goes to the shaders as a bone, which turns its normals too: boxes
// turned and unevenly scaled must light as the same boxes do merged into world space as scenery,
// whether drawn as a moving group (a bone per vertex) or each on its own (one bone per draw).
TEST_F(InProcessWindow, TurnedUnevenlyScaledMeshesLightAsWhenMergedIntoTheScenery) {
  RegisterRenderTestScene(*engine);
  Open(kRenderTestScene);
  Scene& scene = *engine->CurrentScene();
  SceneObject* blue = scene.Find("BlueBox");
  ASSERT_NE(blue, nullptr);
  const MeshRenderer& source = *blue->GetComponent<MeshRenderer>();
  enum Way { Scenery, Group, Alone, kWays };
  SceneObject* ways[kWays];
  for (int k = 0; k < kWays; ++k) {
    ways[k] = scene.CreateObject("Turned");
    if (k != Alone) ways[k]->AddComponent<DrawGroup>()->isStatic = k == Scenery;
    // Scaled across the boxes' own turned axes: their faces' normals no longer keep their way.
    ways[k]->SetLocalScale({1.4f, 0.6f, 1.1f});
    for (int i = 0; i < 2; ++i) {
      SceneObject* box = scene.CreateObject("Box", ways[k]);
      box->SetPosition({i ? 2.5f : -2.0f, 1.5f, 12.0f});
      box->SetRotation(glm::angleAxis(0.7f + static_cast<float>(i), glm::normalize(Vec3(0.3f, 1.0f, 0.5f))));
      box->SetLocalScale(i ? Vec3(1.8f, 0.4f, 0.9f) : Vec3(0.5f, 1.2f, 2.0f));
      box->AddComponent<MeshRenderer>(source.GetMesh(), source.Materials());
    }
  }
  blue->SetActive(false);
  const int w = window->DrawableWidth(), h = window->DrawableHeight();
  auto draw = [&](int way) {
    for (int k = 0; k < kWays; ++k) ways[k]->SetActive(k == way);
    return DrawAgain(window->GetRenderer(), scene, w, h);
  };
  const std::vector<uint8_t> without = draw(kWays), scenery = draw(Scenery);
  ASSERT_GT(Differing(scenery, without), 0.02) << "the boxes are in view";
  EXPECT_LT(Differing(draw(Group), scenery), 0.0005) << "as a moving group";
  EXPECT_LT(Differing(draw(Alone), scenery), 0.0005) << "each on its own";
}

// The showroom is a closed room and leaves its sky out: none of it may show, at either stage or on
// the way between them, on a landscape screen or a phone's tall one.
TEST_F(InProcessWindow, NothingOfTheSkyShowsInTheClosedShowroom) {
  RegisterContent(*engine);
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{324, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    WindowOptions options;
    options.width = w;
    options.height = h;
    Open("SceneMainMenu", options);
    Frames(30);
    Scene& scene = *engine->CurrentScene();
    SceneEnvironment& env = scene.Environment();
    EXPECT_FALSE(env.drawSky);
    auto compare = [&](const char* where) {
      const int dw = window->DrawableWidth(), dh = window->DrawableHeight();
      env.drawSky = true;
      const std::vector<uint8_t> with = DrawAgain(window->GetRenderer(), scene, dw, dh);
      env.drawSky = false;
      EXPECT_EQ(with, DrawAgain(window->GetRenderer(), scene, dw, dh)) << where;
    };
    compare("the car stage");
    SceneObject* ok = scene.Find("ButtonOk");
    ASSERT_NE(ok, nullptr);
    ok->GetComponent<Button>()->Click();
    for (int i = 0; i < 6; ++i) {
      Frames(30);
      compare(i < 5 ? "on the way to the track stage" : "the track stage");
    }
    window.reset();
  }
}

// The light quality finishes its colours per vertex and gives the textures half the texels: its
// picture must still be the full quality's (the same frame, both with blob shadows), not merely
// something on the screen.
TEST_F(InProcessWindow, TheLightQualityShowsTheFullQualitysPicture) {
  RegisterContent(*engine);
  RaceManager::PlayerCarModel = CarModel::Vaz2108;
  RaceManager::PlayerCarColor = CarColor::Blue;
  const RaceStaticsRestore restore;
  for (const char* name : {"SceneMainMenu", "SceneSnowHills"}) {
    SCOPED_TRACE(name);
    window.reset();
    Open(name);
    Frames(30);
    Scene& scene = *engine->CurrentScene();
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    auto draw = [&](RenderQuality quality) {
      RenderOptions o = window->GetRenderer().Options();
      o.quality = quality;
      o.shadows = ShadowMode::Blob;
      Renderer r(o);
      std::string err;
      EXPECT_TRUE(r.Init(ShaderDialect::Desktop330, &err)) << err;
      std::vector<uint8_t> pixels = DrawAgain(r, scene, w, h);
      r.Shutdown();
      return pixels;
    };
    const std::vector<uint8_t> full = draw(RenderQuality::Full), light = draw(RenderQuality::Light);
    ASSERT_EQ(full.size(), light.size());
    double off = 0.0;
    for (size_t i = 0; i + 3 < full.size(); i += 4)
      for (size_t c = 0; c < 3; ++c)
        off += std::abs(static_cast<int>(full[i + c]) - static_cast<int>(light[i + c]));
    off /= static_cast<double>(full.size() / 4 * 3);
    const double differing = Differing(full, light);
    // Measured: 5 to 8 levels on average (the display curve's two forms, fog per vertex, the
    // textures' texels); a variant that lost its light, fog or texture is off by tens.
    EXPECT_LT(off, 10.0) << differing << " of the pixels differ";
    EXPECT_LT(differing, 0.6);
  }
}

// The opaque pass culls faces that look away: nothing the camera sees may go with them (a mesh
// wound inside out, a surface seen from its back), in the garage, the showcase and on each track,
// at either quality.
TEST_F(InProcessWindow, CullingBackFacesLeavesThePictureAsDrawingBothFacesShowsIt) {
  RegisterContent(*engine);
  RaceManager::PlayerCarModel = CarModel::VazNiva;
  RaceManager::PlayerCarColor = CarColor::White;
  const RaceStaticsRestore restore;
  // Renderers of their own, in the window's context: each quality, culling and not.
  RegisterRenderTestScene(*engine);
  Open(kRenderTestScene);
  std::vector<std::unique_ptr<Renderer>> renderers;
  for (RenderQuality quality : {RenderQuality::Light, RenderQuality::Full})
    for (bool cull : {true, false}) {
      RenderOptions o = window->GetRenderer().Options();
      o.quality = quality;
      o.cullBackFaces = cull;
      renderers.push_back(std::make_unique<Renderer>(o));
      std::string err;
      ASSERT_TRUE(renderers.back()->Init(ShaderDialect::Desktop330, &err)) << err;
    }
  struct Release {
    std::vector<std::unique_ptr<Renderer>>& all;
    ~Release() {
      for (auto& r : all) r->Shutdown();
    }
  } release{renderers};

  for (const char* name : {"SceneMainMenu", "SceneShowcase", "SceneCarLineup", "SceneRodnyeProstory",
                           "SceneDesert", "SceneSnowHills", "SceneMountain", "SceneAmazingField",
                           "ScenePlato", "SceneKraya", "SceneDistantTown"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine->LoadSceneNow(name));
    Frames(30);
    Scene& scene = *engine->CurrentScene();
    const int w = window->DrawableWidth(), h = window->DrawableHeight();
    // On a track, also from points round the circuit looking back against the race, where the
    // far sides of the scenery are seen.
    std::vector<std::optional<RoutePoint>> views{std::nullopt};
    Camera* camera = nullptr;
    for (Camera* c : scene.Listed<Camera>()) camera = camera ? camera : c;
    RaceManager* race = RaceManager::RaceManagerObject.Get();
    const WaypointRoute* route =
        race && race->Waypoints ? race->Waypoints->GetComponent<WaypointRoute>() : nullptr;
    if (camera && route)
      for (float at : {0.2f, 0.45f, 0.7f, 0.9f}) views.push_back(route->PointAt(at * route->Length()));
    for (const auto& view : views) {
      if (view) {
        camera->Owner().SetPosition(view->position + Vec3(0.0f, 3.0f, 0.0f) + 6.0f * view->direction);
        camera->Owner().SetRotation(LookRotation(-view->direction - Vec3(0.0f, 0.15f, 0.0f)));
      }
      for (size_t q = 0; q < renderers.size(); q += 2) {
        const std::vector<uint8_t> culled = DrawAgain(*renderers[q], scene, w, h);
        const std::vector<uint8_t> both = DrawAgain(*renderers[q + 1], scene, w, h);
        ASSERT_EQ(culled.size(), both.size());
        // Measured: none. A car or a road lost to culling is a few percent of the picture, a
        // board seen from its back a fraction of one.
        EXPECT_LT(Differing(culled, both), 0.0005)
            << (q ? "full" : "light") << " quality, seen from "
            << (view ? std::to_string(view->position.x) + ", " + std::to_string(view->position.z)
                     : "the start");
      }
    }
  }
}

TEST_F(InProcessWindow, LinkedProgramsComeFromTheCacheAndABadEntryIsBuiltAndWrittenAgain) {
  RegisterRenderTestScene(*engine);
  Open(kRenderTestScene);
  const std::filesystem::path folder = WindowTest::Temp("programs");
  std::filesystem::remove_all(folder);
  struct Clean {
    std::filesystem::path f;
    ~Clean() { std::filesystem::remove_all(f); }
  } clean{folder};
  auto init = [&] {
    Renderer r(RenderOptions{.programCacheFolder = folder.string()});
    std::string err;
    EXPECT_TRUE(r.Init(ShaderDialect::Desktop330, &err)) << err;
    const ProgramCache programs = r.Programs();
    r.Shutdown();
    return programs;
  };
  ProgramCache first = init();
  if (!first.Usable()) GTEST_SKIP() << "this driver keeps no program binaries";
  EXPECT_EQ(first.Loaded(), 0);
  EXPECT_EQ(first.Stored(), 8) << "every program built once and stored";
  ProgramCache second = init();
  EXPECT_EQ(second.Loaded(), 8);
  EXPECT_EQ(second.Stored(), 0);

  // Damage: a cut file, garbage, another program's file under this name, an empty file. Each is
  // ignored, built anew and written again; the next start takes all of them from the cache.
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 8u);
  std::sort(files.begin(), files.end());
  std::filesystem::resize_file(files[0], std::filesystem::file_size(files[0]) / 2);
  { std::ofstream(files[1], std::ios::binary | std::ios::trunc) << "not a program at all"; }
  std::filesystem::copy_file(files[3], files[2], std::filesystem::copy_options::overwrite_existing);
  { std::ofstream(files[4], std::ios::binary | std::ios::trunc); }
  ProgramCache repaired = init();
  EXPECT_EQ(repaired.Loaded(), 4);
  EXPECT_EQ(repaired.Stored(), 4);
  EXPECT_EQ(init().Loaded(), 8);
  // The window finds the same folder beside its settings; a run with the settings in memory keeps
  // nothing.
  EXPECT_TRUE(window->GetRenderer().Options().programCacheFolder.empty());
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

class ColourPickerWindow : public InProcessWindow {
 protected:
  // The window point at fractions of an element (x to the right, y upwards).
  SDL_Point At(const UiElement& e, float fx, float fy) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window->NativeWindow(), &ww, &wh);
    const float k = static_cast<float>(ww) / static_cast<float>(window->DrawableWidth());
    return {static_cast<int>((e.rect.x + fx * e.rect.width) * k),
            static_cast<int>((e.rect.y + (1.0f - fy) * e.rect.height) * k)};
  }
  const UiElement& Element(const std::string& name) {
    for (const auto& e : window->Tree().Elements())
      if (e.object->Name() == name) return e;
    ADD_FAILURE() << name << " is not drawn";
    return window->Tree().Elements().front();
  }
  void MouseTo(SDL_Point p) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(window->NativeWindow());
    ev.motion.state = SDL_BUTTON_LMASK;
    ev.motion.x = p.x;
    ev.motion.y = p.y;
    SDL_PushEvent(&ev);
  }
  // The colour of the captured frame at fractions of an element (the capture's rows run upwards).
  Color PixelAt(const PngImage& shot, const UiElement& e, float fx, float fy) {
    const int x = static_cast<int>(e.rect.x + fx * e.rect.width);
    const int y = static_cast<int>(e.rect.y + (1.0f - fy) * e.rect.height);
    const size_t i = (static_cast<size_t>(shot.height - 1 - y) * static_cast<size_t>(shot.width) +
                      static_cast<size_t>(x)) *
                     static_cast<size_t>(shot.channels);
    return {shot.pixels[i] / 255.0f, shot.pixels[i + 1] / 255.0f, shot.pixels[i + 2] / 255.0f, 1.0f};
  }
};

void ExpectColour(const Color& got, const Color& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.1f) << what;
  EXPECT_NEAR(got.y, want.y, 0.1f) << what;
  EXPECT_NEAR(got.z, want.z, 0.1f) << what;
}

TEST_F(ColourPickerWindow, DragsOnTheStripAndTheFieldPickTheColourTheyShow) {
  RegisterShowcaseScene(*engine);
  Open("SceneShowcase");
  auto* indicator = engine->CurrentScene()->Find("ColorIndicator")->GetComponent<ColorIndicator>();
  ASSERT_NE(indicator, nullptr);

  // The mouse drags the hue strip's thumb from near its left end to 80 % of the way along.
  SDL_Point from = At(Element("HueStrip"), 0.1f, 0.5f), to = At(Element("HueStrip"), 0.8f, 0.5f);
  Mouse(from, true);
  Frames(1);
  EXPECT_NEAR(indicator->color.h, 0.1f, 0.02f);
  MouseTo({(from.x + to.x) / 2, from.y});
  Frames(1);
  MouseTo(to);
  Frames(1);
  Mouse(to, false);
  Frames(1);
  EXPECT_NEAR(indicator->color.h, 0.8f, 0.02f);
  EXPECT_NEAR(engine->CurrentScene()
                  ->Find("SaturationBrightness")
                  ->GetComponent<ColorSaturationBrightnessPicker>()
                  ->Hue(),
              0.8f, 0.02f);

  // A finger drags the saturation-brightness field's thumb.
  Finger(3, At(Element("SaturationBrightness"), 0.2f, 0.8f), SDL_FINGERDOWN);
  Frames(1);
  Finger(3, At(Element("SaturationBrightness"), 0.6f, 0.3f), SDL_FINGERMOTION);
  Frames(1);
  Finger(3, At(Element("SaturationBrightness"), 0.6f, 0.3f), SDL_FINGERUP);
  Frames(1);
  EXPECT_NEAR(indicator->color.s, 0.6f, 0.02f);
  EXPECT_NEAR(indicator->color.b, 0.3f, 0.02f);

  // The strip shows every hue from left to right, and the field the hue picked (0.8, a purple)
  // from white at the top left to full at the top right and black along the bottom.
  window->CaptureNextFrame();
  Frames(1);
  const PngImage* shot = window->Capture();
  ASSERT_NE(shot, nullptr);
  const UiElement& strip = Element("HueStrip");
  ExpectColour(PixelAt(*shot, strip, 0.01f, 0.5f), {1, 0.06f, 0, 1}, "red at the left");
  ExpectColour(PixelAt(*shot, strip, 1.0f / 3.0f, 0.5f), {0, 1, 0, 1}, "green at a third");
  ExpectColour(PixelAt(*shot, strip, 0.5f, 0.5f), {0, 1, 1, 1}, "cyan half way");
  ExpectColour(PixelAt(*shot, strip, 2.0f / 3.0f, 0.5f), {0, 0, 1, 1}, "blue at two thirds");
  const UiElement& field = Element("SaturationBrightness");
  ExpectColour(PixelAt(*shot, field, 0.02f, 0.98f), {1, 1, 1, 1}, "white at the top left");
  ExpectColour(PixelAt(*shot, field, 0.98f, 0.98f), {0.8f, 0, 1, 1}, "the hue at the top right");
  ExpectColour(PixelAt(*shot, field, 0.9f, 0.02f), {0, 0, 0, 1}, "black at the bottom");
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

// On a desktop without a touch screen the driving buttons wait for a touch, and keyboard driving
// puts them away again.
TEST_F(InProcessWindow, TouchControlsComeWithATouchAndGoWithTheKeyboard) {
  SceneObject* pad = nullptr;
  engine->RegisterScene("TouchScene", [&pad](Scene& s) {
    SceneObject* canvas = s.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    pad = s.CreateObject("Pad", canvas);
    auto* r = pad->AddComponent<UiRect>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->offset = {600, 400};
    r->size = {100, 100};
    pad->AddComponent<Image>()->sprite = "round";
    pad->AddComponent<Button>();
    pad->AddComponent<TouchControl>();
  });
  Open("TouchScene");
  if (SDL_GetNumTouchDevices() > 0) GTEST_SKIP() << "this display has a touch screen";
  auto drawn = [&] { return window->Tree().IndexOf(pad) >= 0; };
  EXPECT_FALSE(drawn());
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window->NativeWindow(), &ww, &wh);
  const float k = static_cast<float>(ww) / static_cast<float>(window->DrawableWidth());
  const SDL_Point on{static_cast<int>(650 * k), static_cast<int>(450 * k)};
  Mouse(on, true);
  Frames(1);
  Mouse(on, false);
  Frames(1);
  EXPECT_FALSE(drawn()) << "a mouse click is no touch";

  Finger(9, on, SDL_FINGERDOWN);
  Frames(1);
  EXPECT_TRUE(drawn());
  EXPECT_TRUE(pad->GetComponent<Button>()->IsPressed());
  Finger(9, on, SDL_FINGERUP);
  Frames(1);

  Key(SDLK_UP, true);
  Frames(1);
  Key(SDLK_UP, false);
  Frames(1);
  EXPECT_FALSE(drawn());
  EXPECT_TRUE(pad->ActiveSelf()) << "the game's own flag is left alone";
  Finger(9, on, SDL_FINGERDOWN);
  Frames(1);
  EXPECT_TRUE(drawn());
  Finger(9, on, SDL_FINGERUP);
  Frames(1);
}

}  // namespace
}  // namespace gr
