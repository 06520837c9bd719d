/*
 * Flattens the canvases of a scene into one element list and answers lookups on it. Build gathers
 * and sorts the outermost canvases, then Collect walks each tree, handing rectangle, clip, opacity
 * and table index down by value so that siblings cannot affect one another. Indices belong to the
 * latest Build, which refills the list, so none may be kept across the next one.
 */
#include "platform/render/ui_tree.hpp"

#include <algorithm>

#include "platform/engine.hpp"
#include "platform/map_widget.hpp"
#include "platform/render/ui_layout.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/table_view.hpp"
#include "platform/widgets.hpp"

namespace gr {
namespace {

// ActiveSelf is enough here: Build checks the root's whole hierarchy, and Collect stops at the
// first inactive object on the way down.
bool Visible(const SceneObject& o) { return o.ActiveSelf() && o.Alive(); }

// A disabled component counts as absent, yet its object is still laid out and its children are
// still visited.
template <class T>
T* Live(const SceneObject& o) {
  T* c = o.GetComponent<T>();
  return c && c->Enabled() ? c : nullptr;
}

}  // namespace

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Disjoint inputs would give a negative extent: spans 0..10 and 20..30 yield x0 = 20 and x1 =
  // 10, so the width is clamped to 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool UiElement::Blocks() const {
  if (button || toggle || dropdown || input || tableView || drag) return true;
  return image && alpha * image->color.w > 0.01f;
}

void UiTree::Build(Scene& scene, int width, int height) {
  elements_.clear();
  worldLabels_.clear();
  canvases_.clear();
  width_ = width;
  height_ = height;
  touchControls_ = scene.GetEngine().Input().TouchControlsWanted();
  for (WorldTextLabel* wl : scene.Listed<WorldTextLabel>())
    if (wl->Alive() && wl->Enabled() && wl->Owner().ActiveInHierarchy())
      worldLabels_.push_back({wl, wl->Owner().Position()});
  for (Canvas* c : scene.Listed<Canvas>()) {
    if (!c->Alive() || !c->Enabled() || !c->Owner().ActiveInHierarchy()) continue;
    // A canvas inside another canvas is part of that one.
    bool nested = false;
    // A disabled outer canvas does not count, so an enabled canvas below it can become a root
    // itself.
    for (const SceneObject* o = c->Owner().Parent(); o && !nested; o = o->Parent())
      nested = Live<Canvas>(*o) != nullptr;
    if (!nested) canvases_.push_back({&c->Owner(), c->sortOrder, canvases_.size()});
  }
  // Sort order, then the order they were made in (std::sort with a tie-break: stable_sort would
  // allocate).
  std::sort(canvases_.begin(), canvases_.end(), [](const CanvasRoot& a, const CanvasRoot& b) {
    return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.order < b.order;
  });
  const PixelRect screen{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  for (const auto& c : canvases_) {
    auto* canvas = c.object->GetComponent<Canvas>();
    float scale = CanvasScale(canvas->referenceHeight, static_cast<float>(height), canvas->minWidth,
                              static_cast<float>(width));
    Collect(*c.object, screen, screen, 1.0f, scale, -1);
  }
}

void UiTree::Collect(SceneObject& o, const PixelRect& parentRect, const PixelRect& clip, float alpha,
                     float scale, int table) {
  if (!Visible(o)) return;
  if (!touchControls_ && Live<TouchControl>(o)) return;
  UiElement e;
  e.object = &o;
  auto* ui = o.GetComponent<UiRect>();
  // The canvas root is the screen; an object without a rectangle takes its parent's.
  e.rect = ui && !o.GetComponent<Canvas>() ? LayoutRect(*ui, parentRect, scale) : parentRect;
  e.clip = clip;
  // Changing the parameter passes the product on to the children: 0.5 under 0.5 gives 0.25.
  if (auto* cr = o.GetComponent<CanvasRenderer>()) alpha *= std::clamp(cr->GetAlpha(), 0.0f, 1.0f);
  e.alpha = alpha;
  e.scale = scale;
  e.table = table;
  e.image = Live<Image>(o);
  e.map = Live<MapWidget>(o);
  e.label = Live<TextLabel>(o);
  e.richLabel = Live<RichTextLabel>(o);
  e.button = Live<Button>(o);
  e.toggle = Live<Toggle>(o);
  e.dropdown = Live<Dropdown>(o);
  e.input = Live<TextInput>(o);
  e.tableView = Live<TableView>(o);
  e.drag = Live<PointerDragTarget>(o);
  const bool drawn = e.image || e.map || e.label || e.richLabel || e.button || e.toggle || e.dropdown ||
                     e.input || e.tableView || e.drag;
  int self = -1;
  if (drawn) {
    // The index is taken before the push, and `e` stays a local copy, because the recursion below
    // may reallocate elements_.
    self = static_cast<int>(elements_.size());
    elements_.push_back(e);
  }
  PixelRect childClip = clip;
  int childTable = table;
  if (e.tableView) {
    // Only the children are narrowed; the table's own element keeps the outer clip. Nested tables
    // shrink it further, and the innermost one becomes `table`.
    childClip = Intersect(clip, e.rect);
    childTable = self;
  }
  // Fully transparent subtrees still take part: a faded-in panel must keep its layout.
  for (SceneObject* ch : o.Children()) Collect(*ch, e.rect, childClip, alpha, scale, childTable);
}

int UiTree::HitTest(float x, float y) const {
  // Later elements are drawn on top, hence the backward walk. Elements that don't block, such as
  // plain labels, let the press through to what lies beneath.
  for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
    const UiElement& e = elements_[static_cast<size_t>(i)];
    if (!e.Blocks()) continue;
    if (e.rect.Contains(x, y) && e.clip.Contains(x, y)) return i;
  }
  return -1;
}

int UiTree::IndexOf(const SceneObject* object) const {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].object == object) return static_cast<int>(i);
  return -1;
}

}  // namespace gr
