// AdOverlay: the advertisement placeholders the renderer draws over the scene. The local ad
// network stand-ins fill it; it lives on the Engine as a service (Engine::Service<AdOverlay>()).
//
// The renderer draws every banner at BannerRect, then the last full-screen ad (if any) over the
// whole screen with a close button at CloseButtonRect; a click there calls CloseFullScreen.
// Everything here runs on the main thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/immediate_gui.hpp"

namespace gr {

class AdOverlay {
 public:
  enum class Anchor { TopCenter, BottomCenter };

  struct Banner {
    uint64_t id = 0;
    int width = 0;  // screen pixels
    int height = 0;
    Anchor anchor = Anchor::TopCenter;
    /// Placeholder text drawn inside the box (the unit id, for instance).
    std::string caption;
  };

  struct FullScreen {
    uint64_t id = 0;
    std::string caption;
    /// Tells the ad that the player closed it; called after it left the overlay.
    std::function<void()> onClosed;
  };

  /// Adds a banner placeholder; returns its id for HideBanner.
  uint64_t ShowBanner(int width, int height, Anchor anchor, std::string caption) {
    uint64_t id = ++lastId_;
    banners_.push_back({id, width, height, anchor, std::move(caption)});
    return id;
  }
  /// Removes a banner; unknown ids are ignored.
  void HideBanner(uint64_t id) {
    std::erase_if(banners_, [id](const Banner& b) { return b.id == id; });
  }

  /// Adds a full-screen placeholder on top of any other; returns its id.
  uint64_t ShowFullScreen(std::string caption, std::function<void()> onClosed) {
    uint64_t id = ++lastId_;
    fullScreens_.push_back({id, std::move(caption), std::move(onClosed)});
    return id;
  }
  /// The player closed it: removes it and calls its onClosed. Unknown ids are ignored.
  void CloseFullScreen(uint64_t id) {
    auto it = std::find_if(fullScreens_.begin(), fullScreens_.end(),
                           [id](const FullScreen& f) { return f.id == id; });
    if (it == fullScreens_.end()) return;
    // The callback may show or remove other ads: take it out first.
    auto onClosed = std::move(it->onClosed);
    fullScreens_.erase(it);
    if (onClosed) onClosed();
  }
  /// Its owner took it away (destroyed): removes it without calling onClosed.
  void RemoveFullScreen(uint64_t id) {
    std::erase_if(fullScreens_, [id](const FullScreen& f) { return f.id == id; });
  }

  /// In the order they were shown.
  const std::vector<Banner>& Banners() const { return banners_; }
  /// In the order they were shown; the last one is on top.
  const std::vector<FullScreen>& FullScreens() const { return fullScreens_; }
  const FullScreen* TopFullScreen() const { return fullScreens_.empty() ? nullptr : &fullScreens_.back(); }

  /// Where a banner goes on a screen of w x h pixels (centred horizontally, whole pixels): its
  /// size is in pixels of a 720-pixel screen, scaled with the screen's shorter side, so a phone
  /// held upright shows it as wide as one held sideways.
  static PixelRect BannerRect(const Banner& b, int w, int h) {
    const float s = static_cast<float>(std::max(1, std::min(w, h))) / 720.0f;
    const float bw = std::round(static_cast<float>(b.width) * s),
                bh = std::round(static_cast<float>(b.height) * s);
    float x = std::floor((static_cast<float>(w) - bw) * 0.5f);
    float y = b.anchor == Anchor::TopCenter ? 0.0f : static_cast<float>(h) - bh;
    return {x, y, bw, bh};
  }
  /// The close button of a full-screen ad on a screen of w x h pixels: the top-right corner.
  static PixelRect CloseButtonRect(int w, int h) {
    (void)h;
    return {static_cast<float>(w - 60), 10.0f, 50.0f, 50.0f};
  }

 private:
  uint64_t lastId_ = 0;
  std::vector<Banner> banners_;
  std::vector<FullScreen> fullScreens_;
};

}  // namespace gr
