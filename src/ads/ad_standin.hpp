// The local stand-in behind both ad network SDKs: ads "load" after a short delay of unscaled
// frame time, raise their loaded events inside the frame loop (main thread) and draw
// placeholders through the engine's AdOverlay. Nothing goes to the network.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_overlay.hpp"

namespace gr {

class Engine;

namespace ad_standin {

/// How long every stand-in ad takes to load, in unscaled seconds of frame time.
inline constexpr double kLoadSeconds = 0.5;

/// What one network's stand-in was asked to do since the process started (tests read them).
struct Counters {
  int initializeCalls = 0;
  std::string lastAppId;
  int bannersCreated = 0;
  int interstitialsCreated = 0;
  int loadsStarted = 0;
  /// Loaded events raised.
  int adsLoaded = 0;
  int shows = 0;
  int destroys = 0;
};

enum class Format { Banner, Interstitial };

/// One ad of a stand-in network, shared between its handle and the pending-load list.
struct AdState {
  Format format = Format::Banner;
  std::string network;
  std::string unitId;
  int width = 0, height = 0;  // banners, screen pixels
  AdOverlay::Anchor anchor = AdOverlay::Anchor::TopCenter;
  Counters* counters = nullptr;
  std::vector<std::function<void()>> onLoaded;
  bool loading = false;
  bool loaded = false;
  bool showRequested = false;  // banners: drawn once loaded
  bool destroyed = false;
  /// Unscaled engine time at which the load completes; absent until an engine's clock is known.
  std::optional<double> loadDoneAt;
  uint64_t overlayId = 0;  // 0 while not on screen
  std::weak_ptr<AdOverlay> drawnOn;
};

/// Base of every stand-in ad handle: the operations both networks offer.
class StandInAd {
 public:
  StandInAd(const StandInAd&) = delete;
  StandInAd& operator=(const StandInAd&) = delete;
  /// Dropping a handle destroys its ad.
  virtual ~StandInAd();

  const std::string& AdUnitId() const { return state_->unitId; }
  /// `handler` runs on the main thread, inside the frame loop, when the ad has loaded.
  void SubscribeOnAdLoaded(std::function<void()> handler);
  bool IsLoaded() const { return state_->loaded; }
  bool IsLoading() const { return state_->loading; }
  bool IsDestroyed() const { return state_->destroyed; }
  /// Banners: drawn now if loaded, else once loaded. Interstitials: full screen if loaded
  /// (each load shows once), else ignored.
  void Show();
  /// Takes the ad off the screen and cancels its load; the handle does nothing afterwards.
  void Destroy();

 protected:
  StandInAd(Format format, std::string network, std::string unitId, Counters& counters, int width = 0,
            int height = 0, AdOverlay::Anchor anchor = AdOverlay::Anchor::TopCenter);
  /// Starts (or restarts) the simulated load.
  void StartLoad();
  /// Banners: off the screen until the next Show.
  void HideBanner();

 private:
  std::shared_ptr<AdState> state_;
};

/// Hooks the stand-ins to `engine`: its frame listener completes the loads that are due (their
/// delay counts from the request, in the engine's unscaled time) and its AdOverlay service
/// receives the placeholders. A later call moves them to the newer engine; the earlier engine's
/// listener then does nothing, and loads still under way start their delay again.
void Attach(Engine& engine);
/// The overlay of the attached engine, or nullptr before the first Attach.
AdOverlay* Overlay();
/// Stand-in knob: loads in progress or started later fail silently (no loaded event).
void SetLoadsFail(bool fail);
/// Loads under way (not destroyed, not failed).
int PendingLoads();

}  // namespace ad_standin
}  // namespace gr
