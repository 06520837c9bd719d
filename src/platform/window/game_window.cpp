#include "platform/window/game_window.hpp"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>  // WebGL 2: OpenGL ES 3.0, which the shaders are written for as well
#else
#include <epoxy/gl.h>
#endif

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/ad_overlay.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/parallel.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/widgets.hpp"
#include "platform/window/text_entry.hpp"

namespace gr {
namespace {

// Matches keycodes, not scancodes, so the letters follow the user's keyboard layout. A key without
// a mapping gives nullopt and HandleKey drops it.
std::optional<Key> KeyFor(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_w:
      return Key::W;
    case SDLK_a:
      return Key::A;
    case SDLK_s:
      return Key::S;
    case SDLK_d:
      return Key::D;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_m:
      return Key::M;
    case SDLK_F3:
      return Key::F3;
    case SDLK_F11:
      return Key::F11;
    case SDLK_r:
      return Key::R;
    default:
      return std::nullopt;
  }
}

// The keys that steer, accelerate and brake: driving with them hides the touch controls.
bool DrivesTheCar(Key k) {
  switch (k) {
    case Key::Up:
    case Key::Down:
    case Key::Left:
    case Key::Right:
    case Key::W:
    case Key::A:
    case Key::S:
    case Key::D:
    case Key::Space:
      return true;
    default:
      return false;
  }
}

// Keys that type text: while a text input has the focus they do not drive or pause.
bool TypesText(Key k) {
  // Escape, F3 and F11 are left out on purpose of the switch: they type nothing, so they still
  // reach the input while a text field has the focus.
  switch (k) {
    case Key::W:
    case Key::A:
    case Key::S:
    case Key::D:
    case Key::M:
    case Key::R:
    case Key::Space:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
    case Key::Enter:
      return true;
    default:
      return false;
  }
}

// SDL axes run from -32768 to 32767, so the lowest raw value divides to slightly below -1; the
// clamp brings it back into range.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
  float v = static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

// Stick noise around the centre counts as centred; the rest is rescaled to the full range.
float DeadZone(float v, float zone) {
  // With zone 0.12, v = -0.56 gives (0.56 - 0.12) / 0.88 = 0.5 and so -0.5. The output starts from
  // 0 at the edge of the zone, without a jump. The zone must stay below 1.
  float m = std::fabs(v);
  if (m < zone) return 0.0f;
  return std::copysign((m - zone) / (1.0f - zone), v);
}

// The context's OpenGL version times ten (33 for 3.3).
int GlContextVersion() {
#ifdef __EMSCRIPTEN__
  return 30;  // WebGL 2
#else
  return epoxy_gl_version();
#endif
}

// The driver's renderer name. A browser hides it behind its own ("WebKit WebGL") unless asked
// for the real one, which is what tells a software rasteriser.
std::string GlRendererName() {
#ifdef __EMSCRIPTEN__
  // Zero-filled, so the name is a valid empty string before the script writes to it; stringToUTF8
  // cuts a longer name to the buffer size, terminator included.
  char name[256] = {};
  EM_ASM(
      {
        var gl = GLctx;
        var info = gl && gl.getExtension("WEBGL_debug_renderer_info");
        var text = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : "";
        stringToUTF8(text, $0, $1);
      },
      name, sizeof name);
  return name;
#else
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, from which a std::string must not be built.
  return name ? name : "";
#endif
}

#ifdef __EMSCRIPTEN__
// The page's automation asks the open window where its widgets are (gr_browser_widget).
GameWindow* openWindow = nullptr;
#endif

}  // namespace

// --- frame statistics

void FrameStats::Add(double interval, double work, const FrameDrawn& drawn) {
  // The recent arrays are rings: count_ only grows, and its remainder picks the slot to overwrite.
  // The three full histories grow by one entry each per call, so the same index, and the same
  // skip, means the same frame in all of them.
  recentInterval_[count_ % kRecent] = interval;
  recentWork_[count_ % kRecent] = work;
  ++count_;
  all_.push_back(interval);
  allWork_.push_back(work);
  allDrawn_.push_back(drawn);
}

std::vector<FrameDrawn> FrameStats::DrawnPerFrame(size_t skip) const {
  // Tested before the iterator arithmetic, which would otherwise step past the end.
  if (skip >= allDrawn_.size()) return {};
  return std::vector<FrameDrawn>(allDrawn_.begin() + static_cast<long>(skip), allDrawn_.end());
}

// The mean over the frames after the first skip ones: work times 10, 2 and 4 with skip 1 give 3.
// When nothing is left the result is 0 rather than a division by zero.
double FrameStats::MeanWork(size_t skip) const {
  if (skip >= allWork_.size()) return 0.0;
  double s = 0.0;
  for (size_t i = skip; i < allWork_.size(); ++i) s += allWork_[i];
  return s / static_cast<double>(allWork_.size() - skip);
}

double FrameStats::RecentInterval() const {
  // Until the ring has filled, only the first count_ slots hold samples. Afterwards all kRecent
  // do, and their order does not matter to a mean.
  size_t n = std::min(count_, kRecent);
  if (n == 0) return 0.0;
  double s = 0.0;
  for (size_t i = 0; i < n; ++i) s += recentInterval_[i];
  return s / static_cast<double>(n);
}

double FrameStats::RecentWork() const {
  size_t n = std::min(count_, kRecent);
  if (n == 0) return 0.0;
  double s = 0.0;
  for (size_t i = 0; i < n; ++i) s += recentWork_[i];
  return s / static_cast<double>(n);
}

std::vector<double> FrameStats::Intervals(size_t skip) const {
  if (skip >= all_.size()) return {};
  return std::vector<double>(all_.begin() + static_cast<long>(skip), all_.end());
}

// --- the window

GameWindow::GameWindow(Engine& engine) : engine_(engine) {}

GameWindow::~GameWindow() { Close(); }

bool GameWindow::Open(const WindowOptions& options, std::string* error) {
  Close();
  options_ = options;
  // The font atlas is built while the window and its GL context come up (the driver's start is
  // most of that time); the guess of the height is corrected below if the drawable differs.
  std::string fontError;
  std::future<bool> fontsBuilt = RunAside([this, &fontError, h = std::max(120, options.height)] {
    return fonts_.Load(static_cast<float>(h), &fontError);
  });
  renderer_.Options() = options.render;
  // Linked shader programs are kept beside the settings, so the next start need not build them.
  if (renderer_.Options().programCacheFolder.empty()) {
    const std::string settings = engine_.SettingsPath();
    if (settings != ":memory:")
      renderer_.Options().programCacheFolder =
          std::filesystem::path(settings).parent_path().append("shader-cache").string();
  }
  showFrameTimes_ = options.showFrameTimes;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    Close();
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
    return fail(std::string("cannot start the video system: ") + SDL_GetError());
  videoInit_ = true;

  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
  if (!options.gles) SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // No stencil: nothing uses one, and software GL would mask it in with every depth test.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(160, options.width), std::max(120, options.height), flags);
  if (!window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
  context_ = SDL_GL_CreateContext(window_);
  if (!context_)
    return fail(std::string("cannot create an OpenGL ") + (options.gles ? "ES 3.0" : "3.3") +
                " context: " + SDL_GetError());
  SDL_GL_MakeCurrent(window_, context_);
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    Log::Write(std::string("vsync is not available: ") + SDL_GetError());
  int version = GlContextVersion();
  if (version < (options.gles ? 30 : 33))
    return fail("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                " is too old; 3.3 is needed");
  // On a software rasteriser every pixel is paid for on the CPU: unless asked otherwise it gets the
  // light quality (chosen before the shaders are built, which depend on it), and blobs instead of the shadow
  // map, which alone would halve the frame rate.
  {
    const std::string renderer = GlRendererName();
    bool software = false;
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
      software = software || renderer.find(soft) != std::string::npos;
    RenderOptions& render = renderer_.Options();
    render.flushAfterOpaque = software;
    presentLate_ = software;
    if (!options.qualityChosen) render.quality = software ? RenderQuality::Light : RenderQuality::Full;
    if (!options.shadowsChosen && render.shadows == ShadowMode::Map &&
        (options.qualityChosen ? render.quality == RenderQuality::Light : software))
      render.shadows = ShadowMode::Blob;
    if (software && !options.qualityChosen)
      Log::Write("software renderer (" + renderer +
                 "): the light quality with blob shadows; --quality full for the full one");
  }

  std::string why;
  if (!renderer_.Init(options.gles ? ShaderDialect::Es300 : ShaderDialect::Desktop330, &why))
    return fail("cannot build the shaders: " + why);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext(fonts_.Atlas());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window_, context_);
  ImGui_ImplOpenGL3_Init(options.gles ? "#version 300 es" : "#version 330 core");
  {
    // The backend makes its shader and buffers now, with a scratch atlas of ImGui's own small
    // font: the texture it would make of ours takes four bytes a texel, ours takes one.
    ImFontAtlas scratch;
    io.Fonts = &scratch;
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    io.Fonts = fonts_.Atlas();
  }
  imguiReady_ = true;
  UpdateDrawableSize();
  bool fontsOk = fontsBuilt.get();
  if (fonts_.NeedsReload(static_cast<float>(drawH_)))
    fontsOk = fonts_.Load(static_cast<float>(drawH_), &fontError);
  if (!fontsOk) Log::Warn("UI font: " + fontError + "; Cyrillic text will not show");
  io.FontDefault = fonts_.GuiFont();
  UploadFontTexture();

  // Text entry only while a text input has the focus (it raises on-screen keyboards).
  StopTextEntry();
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
    if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
  // A touch screen wants the on-screen driving controls from the start; without one they come
  // with the first touch.
  if (SDL_GetNumTouchDevices() > 0) engine_.Input().SawTouch();

  engine_.SetGui(&gui_);
  engine_.SetGuiPassRunner([this](Scene& s) { RunGuiPass(s); });
  lastFrameStart_ = SDL_GetPerformanceCounter();
#ifdef __EMSCRIPTEN__
  openWindow = this;
#endif
  return true;
}

void GameWindow::Close() {
#ifdef __EMSCRIPTEN__
  if (openWindow == this) openWindow = nullptr;
#endif
  if (window_ || imguiReady_ || context_) {
    engine_.SetGuiPassRunner(nullptr);
    engine_.SetGui(nullptr);
  }
  uiInput_.Reset();
  presentPending_ = false;
  if (context_) SDL_GL_MakeCurrent(window_, context_);
  if (imguiReady_) {
    DropFontTexture();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    imguiReady_ = false;
  }
  if (context_) renderer_.Shutdown();
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  videoInit_ = false;
  pointers_.clear();
}

void GameWindow::UploadFontTexture() {
  DropFontTexture();
  ImFontAtlas* atlas = fonts_.Atlas();
  // Binding and alignment are saved and put back at the end, since this also runs between frames'
  // drawing with the renderer's state in place.
  GLint lastTexture = 0, lastAlignment = 4;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &lastAlignment);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Atlas rows are tightly packed. With the default alignment of 4, a one-byte-per-texel row 510
  // wide would be read as 512 bytes and the glyphs would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
#ifdef __EMSCRIPTEN__
  // WebGL 2 cannot swizzle a texture's channels: there the atlas goes up as white with alpha.
  atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
#else
  // One channel, read as white with that alpha, which is what ImGui's shader expects.
  atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  // A texel of value 128 is thus sampled as white with an alpha of about one half.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
  glPixelStorei(GL_UNPACK_ALIGNMENT, lastAlignment);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
  fontTexture_ = texture;
  // ImGui hands this ID back to its OpenGL backend as the texture to bind for text. It goes
  // through intptr_t because the GL name is narrower than a pointer.
  atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
  // The glyphs live on in the texture; the CPU copy would only take memory.
  atlas->ClearTexData();
}

void GameWindow::DropFontTexture() {
  if (!fontTexture_) return;
  const GLuint texture = fontTexture_;
  glDeleteTextures(1, &texture);
  fontTexture_ = 0;
  // Keeps the atlas from naming a texture that no longer exists.
  fonts_.Atlas()->SetTexID(nullptr);
}

void GameWindow::UpdateDrawableSize() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  // A 1280-point window with a 2560-pixel drawable gives 2. A width of 0 falls back to 1 instead
  // of dividing by zero.
  pointScale_ = ww > 0 ? static_cast<float>(drawW_) / static_cast<float>(ww) : 1.0f;
}

void GameWindow::ToggleFullscreen() {
  if (!window_) return;
  // The desktop flag contains the bit of ordinary fullscreen, so either kind counts as full and is
  // switched off.
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A positive change is a press, a negative one a release, and 0 a mere move. down is the lasting
// state; pressed and released are edges that Frame clears after they were routed.
void GameWindow::SetPointer(int64_t id, float x, float y, int change) {
  auto it = std::find_if(pointers_.begin(), pointers_.end(), [id](const Pointer& p) { return p.id == id; });
  if (it == pointers_.end()) {
    pointers_.push_back({id, {x, y}, false, false, false});
    // push_back may move the storage, so the iterator is taken afresh.
    it = pointers_.end() - 1;
  }
  it->position = {x, y};
  if (change > 0) {
    it->down = true;
    it->pressed = true;
  } else if (change < 0 && (it->down || it->pressed)) {
    // pressed is left set: a tap that begins and ends within one poll shows both edges with down
    // false. A release for a pointer that was not held adds no edge.
    it->down = false;
    it->released = true;
  }
}

void GameWindow::HandleKey(const SDL_KeyboardEvent& k) {
  const bool down = k.type == SDL_KEYDOWN;
  const bool typing = uiInput_.Focused() != nullptr;
  if (down && typing) {
    // Handled before the repeat test below, so holding Backspace or Ctrl+V keeps acting.
    if (k.keysym.sym == SDLK_BACKSPACE) ++pendingBackspaces_;
    if (k.keysym.sym == SDLK_v && (k.keysym.mod & KMOD_CTRL))
      if (char* clip = SDL_GetClipboardText()) {
        pendingText_ += clip;
        // SDL gives the clipboard text to the caller to free.
        SDL_free(clip);
      }
  }
  if (k.repeat) return;
  auto key = KeyFor(k.keysym.sym);
  if (!key) return;
  if (down) {
    if (*key == Key::F11) ToggleFullscreen();
    if (*key == Key::F3) showFrameTimes_ = !showFrameTimes_;
    // Kept for RunGuiPass, which decides whether Escape closes an ad, dismisses a widget or
    // presses the pause button.
    if (*key == Key::Escape) pendingEscape_ = true;
    if (*key == Key::Enter && typing) pendingEnter_ = true;
  }
  // Releases always reach the input, so no key stays held after the focus moved.
  if (down && typing && TypesText(*key)) return;
  if (down && DrivesTheCar(*key)) engine_.Input().SawKeyboardOrGamepadDriving();
  engine_.Input().SetHeld(*key, down);
}

void GameWindow::PollEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (imguiReady_) ImGui_ImplSDL2_ProcessEvent(&ev);
    switch (ev.type) {
      case SDL_QUIT:
        engine_.Quit();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(ev.key);
        break;
      case SDL_TEXTINPUT:
        if (uiInput_.Focused()) pendingText_ += ev.text.text;
        break;
      case SDL_MOUSEMOTION:
        // imguiMouse_ also follows the mouse SDL emulates from touches, since ImGui has no finger
        // input here; mousePos_ and the mouse pointer follow the real mouse only.
        imguiMouse_ = {static_cast<float>(ev.motion.x) * pointScale_,
                       static_cast<float>(ev.motion.y) * pointScale_};
        if (ev.motion.which != SDL_TOUCH_MOUSEID) {
          mousePos_ = imguiMouse_;
          SetPointer(Pointer::kMouse, mousePos_.x, mousePos_.y, 0);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        imguiMouse_ = {static_cast<float>(ev.button.x) * pointScale_,
                       static_cast<float>(ev.button.y) * pointScale_};
        imguiDown_ = down;
        // Remembers a press that is released within the same poll, so ImGui still sees the button
        // down for one frame.
        if (down) imguiClicked_ = true;
        // Touches arrive as fingers; their emulated mouse events would press twice.
        if (ev.button.which == SDL_TOUCH_MOUSEID) break;
        mousePos_ = imguiMouse_;
        SetPointer(Pointer::kMouse, mousePos_.x, mousePos_.y, down ? 1 : -1);
        break;
      }
      case SDL_MOUSEWHEEL:
        // With flipped (natural) scrolling SDL reports the opposite sign; turning it back makes -1
        // count as 1. Steps add up until Frame clears them.
        if (ev.wheel.which != SDL_TOUCH_MOUSEID)
          wheel_ +=
              static_cast<float>(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        if (ev.type == SDL_FINGERDOWN) engine_.Input().SawTouch();
        // Finger positions are fractions of the window: x 0.5 on a 2560-pixel drawable becomes
        // 1280.
        SetPointer(static_cast<int64_t>(ev.tfinger.fingerId), ev.tfinger.x * static_cast<float>(drawW_),
                   ev.tfinger.y * static_cast<float>(drawH_),
                   ev.type == SDL_FINGERDOWN ? 1
                   : ev.type == SDL_FINGERUP ? -1
                                             : 0);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // For an added device, which is a device index; for a removed one it is an instance ID,
        // hence the different comparison below.
        if (!pad_) pad_ = SDL_GameControllerOpen(ev.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (pad_ && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == ev.cdevice.which) {
          SDL_GameControllerClose(pad_);
          pad_ = nullptr;
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_START) pendingEscape_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          // Keys and touches released elsewhere never come back as events.
          for (int k = 0; k < static_cast<int>(Key::Count); ++k)
            engine_.Input().SetHeld(static_cast<Key>(k), false);
          // The release edge is still set, so whatever was being held gets its release instead of
          // staying pressed.
          for (auto& p : pointers_)
            if (p.down) p.down = false, p.released = true;
        }
        break;
      default:
        break;
    }
  }
}

void GameWindow::UpdateGamepad() {
  auto& g = engine_.Input().gamepad;
  if (!pad_ || !SDL_GameControllerGetAttached(pad_)) {
    // A full reset, so that no steering or throttle stays applied after the pad is unplugged.
    g = {};
    return;
  }
  g.connected = true;
  g.steer = DeadZone(Axis(pad_, SDL_CONTROLLER_AXIS_LEFTX), 0.12f);
  // Triggers rest at 0 and go up to 1; negative values are cut before the dead zone.
  g.throttle = DeadZone(std::max(0.0f, Axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), 0.05f);
  g.brake = DeadZone(std::max(0.0f, Axis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT)), 0.05f);
  g.handbrake = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_A) != 0;
  // Tested after the dead zones, so stick noise alone does not hide the touch controls.
  if (g.steer != 0.0f || g.throttle > 0.0f || g.brake > 0.0f || g.handbrake)
    engine_.Input().SawKeyboardOrGamepadDriving();
}

void GameWindow::Frame(double seconds) {
  if (!window_) return;
  const uint64_t start = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const double interval = static_cast<double>(start - lastFrameStart_) / freq;
  lastFrameStart_ = start;

  PollEvents();
  UpdateGamepad();
  UpdateDrawableSize();
  drewFrame_ = false;
  presentSeconds_ = 0.0;
  engine_.Frame(seconds);
  if (!drewFrame_) {
    PresentPending();
    // No scene: a plain background, so the window never shows stale pixels.
    glViewport(0, 0, drawW_, drawH_);
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (captureNext_) {
    captureNext_ = false;
    capture_.width = drawW_;
    capture_.height = drawH_;
    capture_.channels = 4;
    ReadFramebuffer(drawW_, drawH_, capture_.pixels);
    captured_ = true;
  }
  const double work = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq - presentSeconds_;
  if (presentLate_ && framesShown_ > 0) {
    // The rasterizers start on the rest of the frame now; the swap comes with the next one. The
    // first frame is shown at once: a start should not wait on the scene's next update.
    glFlush();
    presentPending_ = true;
  } else {
    SDL_GL_SwapWindow(window_);
  }
  ++framesShown_;

  // Pointers: the edges were routed this frame; fingers that came up are gone.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.down && p.id != Pointer::kMouse; });
  for (auto& p : pointers_) p.pressed = p.released = false;
  wheel_ = 0.0f;
  imguiClicked_ = false;
  FrameDrawn drawn;
  if (drewFrame_) {
    const RenderStats& rs = renderer_.Stats();
    drawn = {rs.drawCalls, rs.shadowDrawCalls, rs.triangles + rs.shadowTriangles};
  }
  stats_.Add(interval, work, drawn);
}

void GameWindow::PresentPending() {
  if (!presentPending_) return;
  presentPending_ = false;
  const uint64_t start = SDL_GetPerformanceCounter();
  SDL_GL_SwapWindow(window_);
  presentSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - start) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
}

void GameWindow::RunGuiPass(Scene& scene) {
  // Everything up to here (events, the scene's update) ran while the last frame was finished.
  PresentPending();
  drewFrame_ = true;
  const int w = drawW_, h = drawH_;
  if (w <= 0 || h <= 0) {
    // Minimised: nothing to draw, but the components' GUI calls still run (their controls
    // report nothing while no pass is open).
    scene.GuiPass();
    return;
  }
  if (fonts_.NeedsReload(static_cast<float>(h))) {
    std::string why;
    fonts_.Load(static_cast<float>(h), &why);
    ImGui::GetIO().FontDefault = fonts_.GuiFont();
    UploadFontTexture();
  }
  renderer_.Render(scene, w, h);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Everything is in drawable pixels, so the immediate GUI's rectangles are exact on high-DPI screens.
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  AdOverlay* overlay = engine_.Service<AdOverlay>();
  const bool adUp = overlay && overlay->TopFullScreen();
  if (adUp || imguiMouse_.x < 0.0f) {
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    for (bool& b : io.MouseDown) b = false;
  } else {
    io.MousePos = ImVec2(imguiMouse_.x, imguiMouse_.y);
    io.MouseDown[0] = imguiDown_ || imguiClicked_;
  }
  ImGui::NewFrame();

  tree_.Build(scene, w, h);
  if (adUp) {
    uiInput_.RouteOverlay(*overlay, pointers_, w, h);
    if (pendingEscape_ && overlay->TopFullScreen()) overlay->CloseFullScreen(overlay->TopFullScreen()->id);
  } else {
    bool changed = false;
    if (!pendingText_.empty()) uiInput_.TextEntered(pendingText_);
    for (; pendingBackspaces_ > 0; --pendingBackspaces_) uiInput_.Backspace();
    if (pendingEnter_) uiInput_.Dismiss();
    if (pendingEscape_ && !uiInput_.Dismiss() && !options_.escapeButton.empty()) {
      // Esc is the pause button: whatever the scene wires to it runs.
      if (SceneObject* o = scene.Find(options_.escapeButton))
        if (Button* b = o->GetComponent<Button>(); b && b->Enabled() && b->interactable) {
          b->Click();
          changed = true;
        }
    }
    // The mouse over an immediate-mode control belongs to that control.
    const bool mouseOnGui = ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
    if (mouseOnGui) {
      for (auto& p : pointers_)
        if (p.id == Pointer::kMouse) p.pressed = false;
    }
    changed = uiInput_.Route(tree_, pointers_, wheel_, mousePos_) || changed;
    if (changed) tree_.Build(scene, w, h);
  }
  pendingText_.clear();
  pendingBackspaces_ = 0;
  pendingEscape_ = pendingEnter_ = false;
  if (uiInput_.Focused() && !TextEntryActive()) StartTextEntry(uiInput_.Focused()->Text());
  if (!uiInput_.Focused() && TextEntryActive()) StopTextEntry();

  ImDrawList* back = ImGui::GetBackgroundDrawList();
  if (renderer_.HasCamera())
    painter_.DrawWorldLabels(tree_, renderer_.ViewProjection(), renderer_.CameraPosition(), back);
  painter_.DrawWidgets(tree_, uiInput_, back, engine_.Time().unscaledTime);

  gui_.BeginPass(w, h, fonts_.GuiFont());
  scene.GuiPass();
  gui_.EndPass();

  ImDrawList* front = ImGui::GetForegroundDrawList();
  if (overlay) painter_.DrawAds(*overlay, w, h, front);
  if (showFrameTimes_) DrawReadout(front);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void GameWindow::DrawReadout(ImDrawList* dl) {
  const RenderStats& rs = renderer_.Stats();
  double interval = stats_.RecentInterval(), work = stats_.RecentWork();
  char line[160];
  std::snprintf(line, sizeof line,
                "%.2f ms  %.0f fps  (work %.2f ms)  draws %d  shadow %d  culled %d  tris %lld",
                interval * 1000.0, interval > 0.0 ? 1.0 / interval : 0.0, work * 1000.0, rs.drawCalls,
                rs.shadowDrawCalls, rs.meshesCulled, static_cast<long long>(rs.triangles));
  // The wanted size is 15 pixels at a height of 720, so 22.5 at 1080. Drawing at the picked font's
  // own size keeps its glyphs unscaled.
  ImFont* f = fonts_.Pick(15.0f * static_cast<float>(drawH_) / 720.0f);
  float size = f->FontSize;
  ImVec2 ext = f->CalcTextSizeA(size, FLT_MAX, 0.0f, line);
  dl->AddRectFilled({4, 4}, {ext.x + 14, ext.y + 12}, IM_COL32(0, 0, 0, 160), 4.0f);
  dl->AddText(f, size, {9, 8}, IM_COL32(255, 255, 160, 255), line);
}

std::optional<GameWindow::WidgetOnScreen> GameWindow::FindWidget(const std::string& name) const {
  Scene* scene = engine_.CurrentScene();
  if (!window_ || !scene || drawW_ <= 0 || drawH_ <= 0) return std::nullopt;
  UiTree tree;  // of the scene as it stands, not as the last frame drew it
  tree.Build(*scene, drawW_, drawH_);
  for (const UiElement& e : tree.Elements()) {
    // With several widgets of one name, the first in the tree's order is returned.
    if (e.object->Name() != name) continue;
    WidgetOnScreen w;
    // Back from drawable pixels to window coordinates: 600 at a scale of 2 becomes 300.
    w.x = e.rect.x / pointScale_;
    w.y = e.rect.y / pointScale_;
    w.width = e.rect.width / pointScale_;
    w.height = e.rect.height / pointScale_;
    w.text = e.label ? e.label->text : e.richLabel ? e.richLabel->text : e.input ? e.input->Text() : "";
    return w;
  }
  return std::nullopt;
}

}  // namespace gr

#ifdef __EMSCRIPTEN__
// GameWindow::FindWidget for the page, as JSON: {"x":..,"y":..,"width":..,"height":..,"text":".."}
// in the page's CSS pixels (SDL's window coordinates there), or null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gr_browser_widget(const char* name) {
  // Static, so the returned pointer outlives the call; the next call overwrites it, and the page
  // must copy the text before then.
  static std::string json;
  json = "null";
  if (!gr::openWindow || !name) return json.c_str();
  const auto found = gr::openWindow->FindWidget(name);
  if (!found) return json.c_str();
  char rect[160];
  std::snprintf(rect, sizeof rect, "{\"x\":%.1f,\"y\":%.1f,\"width\":%.1f,\"height\":%.1f,\"text\":\"",
                found->x, found->y, found->width, found->height);
  json = rect;
  // Read as unsigned, so UTF-8 bytes from 0x80 up are not mistaken for control characters and pass
  // through unchanged.
  for (unsigned char c : found->text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      json += hex;
    } else {
      json += static_cast<char>(c);
    }
  }
  json += "\"}";
  return json.c_str();
}
#endif
