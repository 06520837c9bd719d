#include "ads/ad_standin.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace gr::ad_standin {
namespace {

struct Runtime {
  std::vector<std::weak_ptr<AdState>> loading;
  std::shared_ptr<AdOverlay> overlay;
  uint64_t attachment = 0;
  bool loadsFail = false;
};

// Never destroyed: ad handles held in static fields may be dropped during exit, after a
// function-local static would already be gone.
Runtime& Rt() {
  static Runtime* rt = new Runtime;
  return *rt;
}

void Draw(AdState& ad) {
  AdOverlay* overlay = Rt().overlay.get();
  if (!overlay || ad.overlayId != 0) return;
  ad.overlayId = overlay->ShowBanner(ad.width, ad.height, ad.anchor, ad.network + " " + ad.unitId);
  ad.drawnOn = Rt().overlay;
}

// From the overlay it was drawn on, which need not be the current one.
void Undraw(AdState& ad) {
  if (ad.overlayId == 0) return;
  if (auto overlay = ad.drawnOn.lock()) {
    if (ad.format == Format::Banner)
      overlay->HideBanner(ad.overlayId);
    else
      overlay->RemoveFullScreen(ad.overlayId);
  }
  ad.overlayId = 0;
}

}  // namespace

StandInAd::StandInAd(Format format, std::string network, std::string unitId, Counters& counters, int width,
                     int height, AdOverlay::Anchor anchor)
    : state_(std::make_shared<AdState>()) {
  state_->format = format;
  state_->network = std::move(network);
  state_->unitId = std::move(unitId);
  state_->counters = &counters;
  state_->width = width;
  state_->height = height;
  state_->anchor = anchor;
  if (format == Format::Banner)
    ++counters.bannersCreated;
  else
    ++counters.interstitialsCreated;
}

StandInAd::~StandInAd() {
  // Quietly: this may run during exit, so no counters or log lines.
  if (!state_->destroyed) {
    state_->destroyed = true;
    state_->loading = false;
    Undraw(*state_);
  }
}

void StandInAd::SubscribeOnAdLoaded(std::function<void()> handler) {
  if (handler) state_->onLoaded.push_back(std::move(handler));
}

void StandInAd::StartLoad() {
  AdState& ad = *state_;
  if (ad.destroyed) return;
  ++ad.counters->loadsStarted;
  ad.loaded = false;
  ad.loadRemaining = kLoadSeconds;
  if (!ad.loading) {
    ad.loading = true;
    Rt().loading.push_back(state_);
  }
}

void StandInAd::Show() {
  AdState& ad = *state_;
  if (ad.destroyed) return;
  ++ad.counters->shows;
  if (ad.format == Format::Banner) {
    ad.showRequested = true;
    if (ad.loaded) Draw(ad);
    return;
  }
  if (!ad.loaded) {
    Log::Write(ad.network + ": interstitial " + ad.unitId + " is not ready");
    return;
  }
  // One load, one showing.
  ad.loaded = false;
  AdOverlay* overlay = Rt().overlay.get();
  if (!overlay) return;
  std::weak_ptr<AdState> weak = state_;
  ad.drawnOn = Rt().overlay;
  ad.overlayId = overlay->ShowFullScreen(ad.network + " " + ad.unitId, [weak] {
    if (auto s = weak.lock()) s->overlayId = 0;
  });
}

void StandInAd::HideBanner() {
  AdState& ad = *state_;
  if (ad.destroyed || ad.format != Format::Banner) return;
  ad.showRequested = false;
  Undraw(ad);
}

void StandInAd::Destroy() {
  AdState& ad = *state_;
  if (ad.destroyed) return;
  ad.destroyed = true;
  ad.loading = false;
  ad.loaded = false;
  ++ad.counters->destroys;
  Undraw(ad);
}

void Attach(Engine& engine) {
  Runtime& rt = Rt();
  uint64_t token = ++rt.attachment;
  // The stand-ins own the overlay they draw on, so handles can still take their ads down after
  // the engine has gone; the renderer looks it up on the engine every frame.
  if (!rt.overlay || engine.Service<AdOverlay>() != rt.overlay.get()) {
    rt.overlay = std::make_shared<AdOverlay>();
    engine.SetService<AdOverlay>(rt.overlay);
  }
  engine.AddFrameListener([token](Engine&, double seconds) {
    if (Rt().attachment == token) Advance(seconds);
  });
}

AdOverlay* Overlay() { return Rt().overlay.get(); }

void Advance(double seconds) {
  Runtime& rt = Rt();
  std::vector<std::shared_ptr<AdState>> due;
  for (auto& weak : rt.loading) {
    auto ad = weak.lock();
    if (!ad || ad->destroyed || !ad->loading) continue;
    ad->loadRemaining -= seconds;
    if (rt.loadsFail) {
      if (ad->loadRemaining <= 1e-9) ad->loading = false;
      continue;
    }
    if (ad->loadRemaining <= 1e-9) due.push_back(ad);
  }
  std::erase_if(rt.loading, [](const std::weak_ptr<AdState>& w) {
    auto ad = w.lock();
    return !ad || ad->destroyed || !ad->loading || ad->loadRemaining <= 1e-9;
  });
  // Handlers may create, load or destroy ads: every due ad is settled before any handler runs.
  for (auto& ad : due) {
    ad->loading = false;
    ad->loaded = true;
  }
  for (auto& ad : due) {
    if (ad->destroyed) continue;
    ++ad->counters->adsLoaded;
    if (ad->format == Format::Banner && ad->showRequested) Draw(*ad);
    auto handlers = ad->onLoaded;
    for (auto& h : handlers) {
      if (ad->destroyed) break;
      h();
    }
  }
}

void SetLoadsFail(bool fail) { Rt().loadsFail = fail; }

int PendingLoads() {
  int n = 0;
  for (auto& weak : Rt().loading)
    if (auto ad = weak.lock(); ad && ad->loading && !ad->destroyed) ++n;
  return n;
}

}  // namespace gr::ad_standin
