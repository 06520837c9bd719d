// GameWindow: the game in a window. SDL2 opens a resizable, high-DPI aware window with an OpenGL
// 3.3 core context (ES 3.0 on request); each frame it turns the window's events into the engine's
// input (keyboard, the first game controller, the mouse and every finger on the on-screen
// widgets), runs one engine frame and draws it: the 3D scene, the screen widgets, the world-space
// labels, the immediate-mode GUI (the engine's GUI pass runs inside the ImGui frame), the ad
// placeholders and, on F3, the frame-time readout. F11 toggles fullscreen; Esc acts like the
// scene's pause button.
//
// Sections: options; the window; frame statistics.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/font_set.hpp"
#include "platform/render/imgui_immediate_gui.hpp"
#include "platform/render/png_writer.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/ui_input.hpp"
#include "platform/render/ui_painter.hpp"
#include "platform/render/ui_tree.hpp"

// SDL's handles as SDL declares them: the window backend links SDL privately, so this header must
// compile without SDL's include path.
struct SDL_Window;
struct SDL_KeyboardEvent;
struct _SDL_GameController;

namespace gr {

class Engine;
class Scene;

// --- options

struct WindowOptions {
  std::string title = "Garage Racer";
  /// Window size in screen coordinates (the drawable may be larger on high-DPI screens).
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool fullscreen = false;
  /// An OpenGL ES 3.0 context instead of 3.3 core (checks that the shaders stay portable). The
  /// browser has only that: WebGL 2.
#ifdef __EMSCRIPTEN__
  bool gles = true;
#else
  bool gles = false;
#endif
  bool showFrameTimes = false;
  /// Esc clicks the Button of the active object of this name (empty: Esc does only that key).
  std::string escapeButton = "ButtonPause";
  RenderOptions render;
  /// The shadow mode was asked for; otherwise a software GL renderer gets the cheap blob shadows.
  bool shadowsChosen = false;
  /// The quality was asked for; otherwise a software GL renderer gets the light one.
  bool qualityChosen = false;
};

// --- frame statistics

/// Frame intervals and the time spent on each frame, over a sliding window and the whole run.
/// What the renderer drew in a frame.
struct FrameDrawn {
  int draws = 0;
  int shadowDraws = 0;
  int64_t triangles = 0;
};

class FrameStats {
 public:
  void Add(double intervalSeconds, double workSeconds, const FrameDrawn& drawn = {});
  /// Means over the last frames (for the readout), seconds.
  double RecentInterval() const;
  double RecentWork() const;
  /// Every interval since the start, but the first `skip` (start-up, shader compiles).
  std::vector<double> Intervals(size_t skip) const;
  /// Mean time spent before presenting (the main thread's own share), over the whole run but the
  /// first `skip` frames.
  double MeanWork(size_t skip) const;
  /// What each frame drew, since the start but the first `skip`.
  std::vector<FrameDrawn> DrawnPerFrame(size_t skip) const;

 private:
  static constexpr size_t kRecent = 60;
  double recentInterval_[kRecent] = {};
  double recentWork_[kRecent] = {};
  size_t count_ = 0;
  std::vector<double> all_;
  std::vector<double> allWork_;
  std::vector<FrameDrawn> allDrawn_;
};

// --- the window

class GameWindow {
 public:
  explicit GameWindow(Engine& engine);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  /// Opens the window, the GL context, the renderer and ImGui, and hooks the engine's GUI to
  /// them. False with a one-line reason when any of it fails (nothing stays open then).
  bool Open(const WindowOptions& options, std::string* error);
  /// Unhooks the engine and closes everything; also done by the destructor.
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  /// One frame: events, the engine frame of `seconds`, drawing, presenting.
  void Frame(double seconds);
  /// The next frame's picture is kept (read back before it is presented).
  void CaptureNextFrame() { captureNext_ = true; }
  /// The kept picture (RGBA, bottom row first as GL gives it), if a capture ran.
  const PngImage* Capture() const { return captured_ ? &capture_ : nullptr; }

  void ToggleFullscreen();
  void SetShowFrameTimes(bool on) { showFrameTimes_ = on; }
  int DrawableWidth() const { return drawW_; }
  int DrawableHeight() const { return drawH_; }
  /// What drew the frame (for tests and the readout).
  Renderer& GetRenderer() { return renderer_; }
  const FontSet& Fonts() const { return fonts_; }
  const UiTree& Tree() const { return tree_; }
  /// Where a widget of the current scene is drawn, in window coordinates, and the text it shows.
  struct WidgetOnScreen {
    float x = 0, y = 0, width = 0, height = 0;
    std::string text;
  };
  /// The drawn widget named `name` as the scene stands now (between frames too: the tree of the
  /// last frame may hold objects a scene change has since removed), or nothing. For automation
  /// that touches the game as a player would.
  std::optional<WidgetOnScreen> FindWidget(const std::string& name) const;
  UiInput& WidgetInput() { return uiInput_; }
  const FrameStats& Stats() const { return stats_; }
  SDL_Window* NativeWindow() const { return window_; }

 private:
  void PollEvents();
  void HandleKey(const SDL_KeyboardEvent& k);
  void SetPointer(int64_t id, float x, float y, int change);
  void UpdateGamepad();
  void RunGuiPass(Scene& scene);
  void DrawReadout(struct ImDrawList* dl);
  void UpdateDrawableSize();
  void UploadFontTexture();
  void DropFontTexture();
  /// Shows the frame drawn last, if it waits to be shown.
  void PresentPending();

  Engine& engine_;
  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  _SDL_GameController* pad_ = nullptr;
  bool imguiReady_ = false;
  uint32_t fontTexture_ = 0;
  bool videoInit_ = false;
  int drawW_ = 0, drawH_ = 0;
  float pointScale_ = 1.0f;  // drawable pixels per window coordinate

  Renderer renderer_;
  FontSet fonts_;
  UiTree tree_;
  UiInput uiInput_;
  UiPainter painter_{fonts_};
  ImGuiImmediateGui gui_;

  std::vector<Pointer> pointers_;
  float wheel_ = 0.0f;
  Vec2 mousePos_{-1.0f};
  // The ImGui mouse follows every mouse event, the touch-emulated ones included.
  Vec2 imguiMouse_{-1.0f};
  bool imguiDown_ = false, imguiClicked_ = false;
  std::string pendingText_;
  int pendingBackspaces_ = 0;
  bool pendingEscape_ = false, pendingEnter_ = false;
  bool drewFrame_ = false;
  // On software GL the swap waits for the rasterizer threads to finish the frame: it is put off
  // until the next frame is about to draw, so that the game's own work runs meanwhile.
  bool presentLate_ = false;
  bool presentPending_ = false;
  double presentSeconds_ = 0.0;  // spent this frame showing the last
  int64_t framesShown_ = 0;
  bool showFrameTimes_ = false;
  bool captureNext_ = false, captured_ = false;
  PngImage capture_;
  FrameStats stats_;
  uint64_t lastFrameStart_ = 0;
};

}  // namespace gr
