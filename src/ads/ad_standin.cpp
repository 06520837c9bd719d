#include "ads/ad_standin.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace gr::ad_standin {
namespace {

// Hung on the attached engine as a service, so it expires with the engine.
struct EngineHook {
  Engine* engine;
};

struct Runtime {
  std::vector<std::weak_ptr<AdState>> loading;
  std::shared_ptr<AdOverlay> overlay;
  std::weak_ptr<EngineHook> hook;
  bool loadsFail = false;
};

// Never destroyed: ad handles held in static fields may be dropped during exit, after a
// function-local static would already be gone.
Runtime& Rt() {
  static Runtime* rt = new Runtime;
  return *rt;
}

std::optional<double> Now() {
  auto hook = Rt().hook.lock();
  if (!hook) return std::nullopt;
  return hook->engine->Time().unscaledTime;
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
  auto now = Now();
  ad.loadDoneAt = now ? std::optional<double>(*now + kLoadSeconds) : std::nullopt;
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

namespace {

void CompleteDueLoads(double now) {
  Runtime& rt = Rt();
  std::vector<std::shared_ptr<AdState>> due;
  for (auto& weak : rt.loading) {
    auto ad = weak.lock();
    if (!ad || ad->destroyed || !ad->loading) continue;
    if (!ad->loadDoneAt) ad->loadDoneAt = now + kLoadSeconds;
    if (now + 1e-9 < *ad->loadDoneAt) continue;
    if (rt.loadsFail)
      ad->loading = false;
    else
      due.push_back(ad);
  }
  std::erase_if(rt.loading, [now](const std::weak_ptr<AdState>& w) {
    auto ad = w.lock();
    return !ad || ad->destroyed || !ad->loading || now + 1e-9 >= *ad->loadDoneAt;
  });
  // Handlers may create, load or destroy ads: every due ad is settled before any handler runs.
  for (auto& ad : due) {
    ad->loading = false;
    ad->loaded = true;
  }
  for (auto& ad : due) {
    if (ad->destroyed || !ad->loaded) continue;
    ++ad->counters->adsLoaded;
    if (ad->format == Format::Banner && ad->showRequested) Draw(*ad);
    auto handlers = ad->onLoaded;
    for (auto& h : handlers) {
      if (ad->destroyed) break;
      h();
    }
  }
}

}  // namespace

void Attach(Engine& engine) {
  Runtime& rt = Rt();
  auto hook = std::make_shared<EngineHook>(EngineHook{&engine});
  engine.SetService<EngineHook>(hook);
  rt.hook = hook;
  // Loads under way measured their delay on another engine's clock.
  for (auto& weak : rt.loading)
    if (auto ad = weak.lock()) ad->loadDoneAt = engine.Time().unscaledTime + kLoadSeconds;
  // The stand-ins own the overlay they draw on, so handles can still take their ads down after
  // the engine has gone; the renderer looks it up on the engine every frame.
  if (!rt.overlay || engine.Service<AdOverlay>() != rt.overlay.get()) {
    rt.overlay = std::make_shared<AdOverlay>();
    engine.SetService<AdOverlay>(rt.overlay);
  }
  EngineHook* mine = hook.get();
  engine.AddFrameListener([mine](Engine& e, double) {
    if (Rt().hook.lock().get() == mine) CompleteDueLoads(e.Time().unscaledTime);
  });
}

AdOverlay* Overlay() { return Rt().overlay.get(); }

void SetLoadsFail(bool fail) { Rt().loadsFail = fail; }

int PendingLoads() {
  int n = 0;
  for (auto& weak : Rt().loading)
    if (auto ad = weak.lock(); ad && ad->loading && !ad->destroyed) ++n;
  return n;
}

}  // namespace gr::ad_standin
