/*
 * Turns a tree of UI objects into rectangles and affine maps, from a parent's rectangle down to
 * its child's, ending in screen pixels. WalkCanvas visits a whole subtree depth first, while
 * FrameOf follows one object's chain of ancestors and can reuse a kept chain. Both build their
 * frames with RootFrame, ChildFrame and RunGroup, parent before child, so they agree. The position
 * and re-parenting helpers at the end read such frames and write the result back into the
 * RectTransform. The list of canvases and the kept chains are static state, emptied by ResetList
 * and ForgetFrames.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ui_dump.h"

namespace engine::ui {

// ---- small value types -------------------------------------------------------

Affine2 Affine2::Inverse() const {
  const float det = x.x * y.y - y.x * x.y;
  // A collapsed map, such as one with a zero scale, cannot be inverted; a default Affine2 comes
  // back instead of a division by almost nothing.
  if (std::abs(det) < 1e-12f) return {};
  const float inv = 1.f / det;
  Affine2 r;
  r.x = vec2(y.y, -x.y) * inv;
  r.y = vec2(-y.x, x.x) * inv;
  // Chosen so that the old translation maps back to the origin: with scale 2 and t.x = 10, r.x.x
  // is 0.5 and r.t.x is -5, so 10 goes to 0.5 * 10 - 5 = 0.
  r.t = -(r.x * t.x + r.y * t.y);
  return r;
}

bool Affine2::Degenerate() const { return std::abs(x.x * y.y - y.x * x.y) < 1e-12f; }

Rect TransformRect(const Affine2& m, const Rect& r) {
  // A rotated rectangle is no longer axis-aligned, so all four corners are mapped and the result
  // is their bounding box; a unit square turned by 45 degrees gives a box about 1.41 wide.
  const vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.xMax(), r.y}), m.Apply({r.x, r.yMax()}),
                     m.Apply({r.xMax(), r.yMax()})};
  vec2 lo = c[0], hi = c[0];
  for (const vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Disjoint inputs give an empty rectangle, not a negative one: spans 0..10 and 20..30 give x0 =
  // 20 and x1 = 10, so the width is clamped to 0.
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

namespace {
constexpr const char* kAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
}

// The table index is cast straight to the enum, so kAnchorNames must keep the order of the
// TextAnchor values. The match is exact and case-sensitive, and any other name yields `def`.
TextAnchor ParseAnchor(std::string_view name, TextAnchor def) {
  for (int i = 0; i < 9; ++i)
    if (name == kAnchorNames[i]) return static_cast<TextAnchor>(i);
  return def;
}

const char* AnchorName(TextAnchor a) { return kAnchorNames[static_cast<int>(a)]; }

vec2 AnchorFraction(TextAnchor a) {
  const int i = static_cast<int>(a);
  // Row and column come from the index, with y pointing up: index 5 (MiddleRight) has column 2 and
  // row 1, giving (1, 0.5), and index 0 gives (0, 1).
  return {0.5f * static_cast<float>(i % 3), 1.f - 0.5f * static_cast<float>(i / 3)};
}

// ---- canvas space ------------------------------------------------------------

float ScaleRatio(vec2 design, glm::ivec2 screen) {
  // A size of zero or less, such as a minimised window could report, yields 1, so callers can
  // divide by the scale.
  if (screen.x <= 0 || screen.y <= 0 || design.x <= 0 || design.y <= 0) return 1.f;
  const double designRatio = static_cast<double>(design.x) / design.y;
  const double screenRatio = static_cast<double>(screen.x) / screen.y;
  // For a 640 x 1136 design (ratio 0.563), a 1920 x 1080 screen (1.778) is wider and takes 1080 /
  // 1136 = 0.951, while a 600 x 1136 screen (0.528) is narrower and takes 600 / 640 = 0.9375.
  return designRatio > screenRatio ? static_cast<float>(screen.x / static_cast<double>(design.x))
                                   : static_cast<float>(screen.y / static_cast<double>(design.y));
}

CanvasSpace CanvasSpace::For(vec2 design, glm::ivec2 screen) {
  CanvasSpace s;
  s.design = design;
  s.screen = screen;
  s.scale = ScaleRatio(design, screen);
  // Half the screen minus half the scaled design area centres that area. A 1280 x 1136 screen with
  // a 640 x 1136 design has scale 1 and offset (320, 0).
  s.offset = vec2(screen) * 0.5f - design * 0.5f * s.scale;
  return s;
}

Rect CanvasSpace::RootLocal() const {
  // This covers the whole screen, so it can exceed the design area: in layout units, a 1280 x 1136
  // screen at scale 1 spans x from -640 to 640.
  const vec2 size = vec2(screen) / scale;
  return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

namespace {

glm::ivec2 CurrentScreen() {
  World* w = World::Current();
  return w ? w->input().screenSize() : glm::ivec2(640, 1136);
}

std::vector<Ref<Canvas>>& Registered() {
  static std::vector<Ref<Canvas>> all;
  return all;
}

}  // namespace

void Canvas::ResetList() { Registered().clear(); }

std::uint64_t Canvas::epoch_ = 0;

CanvasSpace Canvas::space() const { return CanvasSpace::For(referenceResolution, CurrentScreen()); }

void Canvas::Configure(const nlohmann::json& s) {
  referenceResolution = json::Vec2(s, "referenceResolution", referenceResolution);
  sortingOrder = json::Int(s, "sortingOrder", sortingOrder);
}

void Canvas::Awake() {
  EnsureRect(*gameObject());
  Registered().push_back(Ref<Canvas>(this));
  World& world = gameObject()->world();
  EventSystem::Get(world);
  // The callback captures nothing and looks up the main canvas when the dump is taken, so it
  // cannot hold on to a canvas that has since been destroyed.
  world.RegisterDumpSection("ui", [] {
    Canvas* main = Canvas::Main();
    return main ? DumpCanvas(main->gameObject()) : nlohmann::ordered_json::object();
  });
}

void Canvas::OnDestroy() {
  auto& all = Registered();
  // Entries whose reference has gone empty are swept out along with this canvas.
  all.erase(std::remove_if(all.begin(), all.end(), [this](const Ref<Canvas>& r) { return !r || r.get() == this; }),
            all.end());
}

std::vector<Canvas*> Canvas::Roots() {
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& r : Registered()) {
    Canvas* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    GameObject* p = c->gameObject()->parent();
    if (p && p->GetComponentInParent<Canvas>()) continue;
    out.push_back(c);
  }
  // The stable sort keeps canvases of equal sortingOrder in the order Awake registered them, so
  // the choice made by Main does not flicker between calls.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

Canvas* Canvas::Main() {
  const std::vector<Canvas*> roots = Roots();
  return roots.empty() ? nullptr : roots.front();
}

// ---- the layout walk ---------------------------------------------------------

namespace {}  // namespace

RectTransform& EnsureRect(GameObject& obj) {
  if (RectTransform* rt = obj.rectTransform()) return *rt;
  RectTransform& rt = obj.AddRectTransform();
  rt.anchorMin = {0.f, 0.f};
  rt.anchorMax = {1.f, 1.f};
  rt.sizeDelta = {0.f, 0.f};
  rt.MarkDirty();
  return rt;
}

namespace {

Affine2 ScreenAffine(const CanvasSpace& s) { return {{s.scale, 0.f}, {0.f, s.scale}, s.offset}; }

NodeFrame ScreenFrame(const CanvasSpace& s) {
  NodeFrame f;
  f.local = s.RootLocal();
  // The root's own frame has its origin at the screen centre, while canvas units start at the
  // design area's bottom-left. For 640 x 1136 the root's origin therefore lies at (320, 568).
  f.toCanvas = Affine2::Translate(s.design * 0.5f);
  f.toScreen = ScreenAffine(s) * f.toCanvas;
  return f;
}

struct NodeParts {
  Graphic* graphic = nullptr;
  LayoutGroup* group = nullptr;
  ContentSizeFitter* fitter = nullptr;
  bool mask = false;
};

// One pass over the object's components finds everything the walk needs.
NodeParts Scan(const GameObject& obj) {
  NodeParts p;
  // The object's combined kind bits let objects without UI components skip the loop.
  if (!(obj.componentKinds() & Component::kKindUi)) return p;
  for (const auto& c : obj.components()) {
    if (!(c->kinds() & Component::kKindUi) || !c->enabled()) continue;
    // These casts are unchecked: a component may carry the UI kind or a role bit only if it really
    // derives from the matching class.
    auto* u = static_cast<UiComponent*>(c.get());
    const unsigned role = u->uiRole();
    // When several enabled components share a role, the first in component order wins.
    if ((role & UiComponent::kGraphic) && !p.graphic) p.graphic = static_cast<Graphic*>(u);
    if ((role & UiComponent::kLayoutGroup) && !p.group) p.group = static_cast<LayoutGroup*>(u);
    if ((role & UiComponent::kSizeFitter) && !p.fitter) p.fitter = static_cast<ContentSizeFitter*>(u);
    if (role & UiComponent::kClipMask) p.mask = true;
  }
  return p;
}

NodeFrame ChildFrame(GameObject& obj, const NodeFrame& parent, const CanvasSpace& space, bool runLayout,
                     const NodeParts& parts) {
  RectTransform& rt = EnsureRect(obj);
  // The fitter goes before ComputeRect, so that a size it sets already shows in this frame.
  if (runLayout && parts.fitter) parts.fitter->Fit(obj, parent.local);
  const Rect r = rt.ComputeRect(parent.local);
  // The local frame has its origin at the pivot. With r.x = 100, width 200 and pivot 0.5, the
  // pivot sits at 200 in the parent and the local rectangle runs from -100 to 100.
  const vec2 pivotPos{r.x + r.width * rt.pivot.x, r.y + r.height * rt.pivot.y};
  NodeFrame f;
  f.local = {-r.width * rt.pivot.x, -r.height * rt.pivot.y, r.width, r.height};
  const Transform& tr = obj.transform();
  Affine2 a;
  if (tr.localEulerAngles != vec3(0.f)) {
    const mat3 rot = EulerToMatrix(tr.localEulerAngles);
    // Keeping just the x and y parts of the rotated axes projects the object flat onto the canvas,
    // so a turn about the X or Y axis shows as foreshortening.
    a.x = vec2(rot[0]);
    a.y = vec2(rot[1]);
  }
  // Scaling the already rotated columns means that a point is scaled first and rotated afterwards.
  a.x *= tr.localScale.x;
  a.y *= tr.localScale.y;
  a.t = pivotPos + vec2(tr.localPosition);
  f.toCanvas = parent.toCanvas * a;
  f.toScreen = ScreenAffine(space) * f.toCanvas;
  f.clipped = parent.clipped;
  f.clip = parent.clip;
  if (parts.mask) {
    const Rect mine = TransformRect(f.toScreen, f.local);
    // A nested mask can only narrow the area inherited from above. The clip is a screen-aligned
    // box, so a rotated mask clips to its bounding box, and the mask object's own graphic is
    // clipped too.
    f.clip = f.clipped ? Intersect(f.clip, mine) : mine;
    f.clipped = true;
  }
  f.graphic = parts.graphic;
  return f;
}

// A root with a Canvas takes the whole screen and ignores its own anchors, scale and rotation. Any
// other root is placed like a child of the screen rectangle.
NodeFrame RootFrame(GameObject& root, const CanvasSpace& space, bool runLayout, const NodeParts& parts) {
  NodeFrame screen = ScreenFrame(space);
  if (root.GetComponent<Canvas>()) {
    EnsureRect(root);
    screen.graphic = parts.graphic;
    return screen;
  }
  return ChildFrame(root, screen, space, runLayout, parts);
}

// Must run after the object's own frame is known and before its children's frames are computed,
// because the group places the children inside f.local. The dirty mark is cleared last, once the
// group has had its chance to react.
void RunGroup(GameObject& obj, const NodeFrame& f, const NodeParts& parts) {
  if (parts.group) parts.group->LayoutIfChanged(f.local);
  if (RectTransform* rt = obj.rectTransform()) rt->dirty = false;
}

struct Walker {
  const CanvasSpace& space;
  bool includeInactive;
  bool runLayout;
  const NodeVisitor& visit;

  void Visit(GameObject& obj, const NodeFrame& f, const NodeParts& parts) {
    if (runLayout) RunGroup(obj, f, parts);
    // Refusing an object also leaves its descendants without a layout run, so their dirty marks
    // stay set for a later pass.
    if (!visit(obj, f)) return;
    // By index, re-reading the list: a visitor that adds or removes children must not
    // leave us on a stale iterator.
    for (size_t i = 0; i < obj.childCount(); ++i) {
      GameObject* child = obj.GetChild(i);
      if (!child || child->isDestroying()) continue;
      if (!includeInactive && !child->activeSelf()) continue;
      const NodeParts kidParts = Scan(*child);
      Visit(*child, ChildFrame(*child, f, space, runLayout, kidParts), kidParts);
    }
  }
};

}  // namespace

// The outermost canvas: a canvas nested in another is laid out as a plain object.
Canvas* CanvasOf(const GameObject* obj) {
  Canvas* found = nullptr;
  for (const GameObject* o = obj; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) found = c;
  return found;
}

GameObject* LayoutRootOf(GameObject* obj) {
  if (!obj) return nullptr;
  if (Canvas* c = CanvasOf(obj)) return c->gameObject();
  GameObject* top = obj;
  while (top->parent()) top = top->parent();
  return top;
}

CanvasSpace SpaceOf(GameObject* obj) {
  if (Canvas* c = CanvasOf(obj)) return c->space();
  // Without a canvas the default design size stands in, so a detached UI tree can still be
  // measured.
  return CanvasSpace::For({640.f, 1136.f}, CurrentScreen());
}

void WalkCanvas(GameObject* root, bool includeInactive, const NodeVisitor& visit, bool runLayout) {
  if (!root || root->isDestroying()) return;
  // The root needs the check through its ancestors; below it the walk tests just activeSelf, since
  // the parents have already passed.
  if (!includeInactive && !root->activeInHierarchy()) return;
  const CanvasSpace space = SpaceOf(root);
  Walker w{space, includeInactive, runLayout, visit};
  const NodeParts parts = Scan(*root);
  w.Visit(*root, RootFrame(*root, space, runLayout, parts), parts);
}

// Frames asked for outside the draw walk (a damage number placed under its container,
// the sight's centre for the aim) come many times a frame from chains that hardly
// change. A kept chain holds, level by level, the values its frame was made from and
// the frame; the levels from the first whose values differ are made again. Chains
// with a layout group or a size fitter are not kept: those depend on more than the
// chain holds.
namespace {

// Limits both the levels kept below the root and the ancestors recorded above it; FrameOf computes
// longer chains afresh on each call.
constexpr int kMemoDepth = 12;
constexpr int kMemoCount = 4;

struct MemoLevel {
  GameObject* obj = nullptr;
  Id id;
  vec2 rect[5];    // anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta
  vec3 placed[3];  // local position, Euler angles, scale
  NodeParts parts;
  NodeFrame frame;
};

struct FrameMemo {
  GameObject* obj = nullptr;
  Id id;
  Canvas* canvas = nullptr;
  std::uint64_t canvasEpoch = 0;  // no canvas made or gone since: the same one is outermost
  CanvasSpace space;
  int depth = 0;  // levels below the root; 0 = nothing kept
  MemoLevel levels[kMemoDepth];
  int aboveCount = 0;  // the root's ancestors, which decide that it is the layout root
  GameObject* above[kMemoDepth];
  Id aboveId[kMemoDepth];
};

struct FrameMemos {
  FrameMemo memo[kMemoCount];
  int next = 0;
};

FrameMemos& Memos() {
  static FrameMemos memos;
  return memos;
}

void Snapshot(const GameObject& o, vec2 (&rect)[5], vec3 (&placed)[3]) {
  // Needs an existing RectTransform: SameLevel tests for one first, and MakeLevels calls this
  // after ChildFrame has ensured it.
  const RectTransform& rt = *o.rectTransform();
  rect[0] = rt.anchorMin;
  rect[1] = rt.anchorMax;
  rect[2] = rt.pivot;
  rect[3] = rt.anchoredPosition;
  rect[4] = rt.sizeDelta;
  const Transform& tr = o.transform();
  placed[0] = tr.localPosition;
  placed[1] = tr.localEulerAngles;
  placed[2] = tr.localScale;
}

// Bitwise, so that a value written back unchanged keeps the level and any other does not.
bool SameLevel(const GameObject& o, const MemoLevel& l) {
  if (!o.rectTransform()) return false;
  vec2 rect[5];
  vec3 placed[3];
  Snapshot(o, rect, placed);
  // A bitwise mismatch such as 0 against -0 merely costs a recomputation, while an unchanged NaN
  // still counts as equal.
  if (std::memcmp(rect, l.rect, sizeof rect) != 0 || std::memcmp(placed, l.placed, sizeof placed) != 0) return false;
  const NodeParts p = Scan(o);
  // A group or fitter that has appeared since the snapshot fails the level, which sends it through
  // MakeLevels, and that reports the chain as no longer keepable.
  return p.graphic == l.parts.graphic && p.mask == l.parts.mask && !p.group && !p.fitter;
}

bool SameSpace(const CanvasSpace& a, const CanvasSpace& b) {
  return a.design == b.design && a.screen == b.screen && std::memcmp(&a.scale, &b.scale, sizeof a.scale) == 0 &&
         std::memcmp(&a.offset, &b.offset, sizeof a.offset) == 0;
}

FrameMemo* FindMemo(const GameObject* obj) {
  for (FrameMemo& m : Memos().memo)
    if (m.depth > 0 && m.obj == obj && m.id == obj->id()) return &m;
  return nullptr;
}

// Fills the chain from the live objects up from obj and gives the root's canvas;
// nullptr when one of them moved to another parent, is another object at a reused
// address, or a canvas was made or destroyed since.
Canvas* SameChain(GameObject* obj, const FrameMemo& m, GameObject* (&chain)[kMemoDepth], GameObject*& root) {
  // This test has to come first: m.canvas is a raw pointer, and an unchanged epoch is what shows
  // that the canvas still exists before it is dereferenced below.
  if (m.canvasEpoch != Canvas::Epoch()) return nullptr;
  GameObject* o = obj;
  for (int i = m.depth - 1; i >= 0; --i) {
    if (!o || o != m.levels[i].obj || o->id() != m.levels[i].id) return nullptr;
    chain[i] = o;
    o = o->parent();
  }
  if (!o || o != m.canvas->gameObject()) return nullptr;
  root = o;
  for (int i = 0; i < m.aboveCount; ++i) {
    o = o->parent();
    if (!o || o != m.above[i] || o->id() != m.aboveId[i]) return nullptr;
  }
  // The last recorded ancestor was the top of the tree; if it now has a parent, the layout root
  // may have changed.
  if (o->parent()) return nullptr;
  return m.canvas;
}

// The levels from `from` down, made as the plain walk makes them, from the frame of
// the level above. False when the chain may not be kept.
bool MakeLevels(FrameMemo& m, GameObject* const* chain, int from, NodeFrame f, NodeFrame* out) {
  bool keep = true;
  for (int i = from; i < m.depth; ++i) {
    GameObject& o = *chain[i];
    const NodeParts parts = Scan(o);
    f = ChildFrame(o, f, m.space, true, parts);
    RunGroup(o, f, parts);
    MemoLevel& l = m.levels[i];
    l.obj = &o;
    l.id = o.id();
    // Taken after ChildFrame, since a fitter may have changed the fields or the RectTransform may
    // just have been created; an earlier snapshot would differ on the next comparison.
    Snapshot(o, l.rect, l.placed);
    l.parts = parts;
    l.frame = f;
    if (parts.group || parts.fitter) keep = false;
  }
  *out = f;
  return keep;
}

// Returns false, leaving `out` untouched, when the chain no longer matches or the root has gained
// a layout group; FrameOf then does the full computation.
bool FrameFromMemo(GameObject* obj, FrameMemo& m, NodeFrame* out) {
  GameObject* chain[kMemoDepth];
  GameObject* root = nullptr;
  const Canvas* canvas = SameChain(obj, m, chain, root);
  if (!canvas) return false;
  const CanvasSpace space = canvas->space();
  const NodeParts rootParts = Scan(*root);
  if (rootParts.group || !root->rectTransform()) return false;
  // Index of the first level to remake. In a chain of depth 4 where just level 2 moved, `from`
  // ends at 2: levels 0 and 1 are reused, and levels 2 and 3 are rebuilt from level 1's frame.
  int from = 0;
  if (SameSpace(space, m.space)) {
    while (from < m.depth && SameLevel(*chain[from], m.levels[from])) ++from;
  } else {
    // With another screen size or design resolution `from` stays 0, so the whole chain is remade.
    // The new space must be stored first because MakeLevels reads it from the memo.
    m.space = space;
  }
  // What the plain walk leaves on the levels it passes: no layout pending.
  root->rectTransform()->dirty = false;
  for (int i = 0; i < from; ++i) chain[i]->rectTransform()->dirty = false;
  if (from == m.depth) {
    *out = m.levels[from - 1].frame;
    return true;
  }
  NodeFrame f;
  if (from > 0) {
    f = m.levels[from - 1].frame;
  } else {
    f = RootFrame(*root, space, true, rootParts);
    RunGroup(*root, f, rootParts);
  }
  // The frame is valid for this call either way; depth 0 just keeps the chain from being found
  // again.
  if (!MakeLevels(m, chain, from, f, out)) m.depth = 0;
  return true;
}

}  // namespace

void ForgetFrames() { Memos() = FrameMemos{}; }

bool FrameOf(GameObject* obj, NodeFrame* out) {
  if (!obj) return false;
  FrameMemo* memo = FindMemo(obj);
  if (memo && FrameFromMemo(obj, *memo, out)) return true;
  GameObject* root = LayoutRootOf(obj);
  std::vector<GameObject*> chain;
  // Collected from the object upwards and then reversed, because a parent's layout has to be done
  // before its child's frame. The chain is empty when obj is itself the root.
  for (GameObject* o = obj; o != root; o = o->parent()) chain.push_back(o);
  std::reverse(chain.begin(), chain.end());
  const CanvasSpace space = SpaceOf(root);
  NodeParts parts = Scan(*root);
  NodeFrame f = RootFrame(*root, space, true, parts);
  RunGroup(*root, f, parts);
  Canvas* canvas = CanvasOf(root);
  int aboveCount = 0;
  for (GameObject* o = root->parent(); o; o = o->parent()) ++aboveCount;
  if (!parts.group && canvas && !chain.empty() && chain.size() <= kMemoDepth && aboveCount <= kMemoDepth) {
    // A stale memo of the same object is refilled in place, so one object does not take up two
    // slots. Otherwise the slots are overwritten in turn.
    if (!memo) {
      FrameMemos& all = Memos();
      memo = &all.memo[all.next];
      all.next = (all.next + 1) % kMemoCount;
    }
    memo->obj = obj;
    memo->id = obj->id();
    memo->canvas = canvas;
    memo->canvasEpoch = Canvas::Epoch();
    memo->aboveCount = aboveCount;
    int i = 0;
    for (GameObject* o = root->parent(); o; o = o->parent(), ++i) {
      memo->above[i] = o;
      memo->aboveId[i] = o->id();
    }
    memo->space = space;
    memo->depth = static_cast<int>(chain.size());
    if (!MakeLevels(*memo, chain.data(), 0, f, out)) memo->depth = 0;
    return true;
  }
  // This chain may not be kept, so an older memo of the object is dropped as well.
  if (memo) memo->depth = 0;
  for (GameObject* o : chain) {
    parts = Scan(*o);
    f = ChildFrame(*o, f, space, true, parts);
    RunGroup(*o, f, parts);
  }
  *out = f;
  return true;
}

Rect LayoutRect(GameObject* obj) {
  NodeFrame f;
  return FrameOf(obj, &f) ? TransformRect(f.toCanvas, f.local) : Rect{};
}

Rect ScreenRect(GameObject* obj) {
  NodeFrame f;
  return FrameOf(obj, &f) ? TransformRect(f.toScreen, f.local) : Rect{};
}

vec2 ScreenCenter(GameObject* obj) {
  NodeFrame f;
  // The middle of the rectangle, which differs from the pivot position unless the pivot is (0.5,
  // 0.5).
  return FrameOf(obj, &f) ? f.toScreen.Apply(f.local.center()) : vec2(0.f);
}

vec2 ScreenToLocal(GameObject* obj, vec2 screenPoint) {
  NodeFrame f;
  return FrameOf(obj, &f) ? f.toScreen.Inverse().Apply(screenPoint) : vec2(0.f);
}

vec2 LocalPosition(GameObject* obj) {
  NodeFrame pf;
  // Asking for the parent's frame also runs the parent's layout group, so the rectangle read below
  // is already up to date.
  if (!obj || !obj->parent() || !FrameOf(obj->parent(), &pf)) return vec2(0.f);
  const RectTransform& rt = EnsureRect(*obj);
  const Rect r = rt.ComputeRect(pf.local);
  return vec2(r.x + r.width * rt.pivot.x, r.y + r.height * rt.pivot.y) + vec2(obj->transform().localPosition);
}

void SetLocalPosition(GameObject* obj, vec2 position) {
  if (!obj || !obj->parent()) return;
  // The anchored position shifts the pivot one for one, so adding the difference is enough: going
  // from 30 to 50 turns an anchored x of -10 into 10.
  const vec2 delta = position - LocalPosition(obj);
  RectTransform& rt = EnsureRect(*obj);
  rt.SetAnchoredPosition(rt.anchoredPosition + delta);
}

vec2 PivotScreenPosition(GameObject* obj) {
  NodeFrame f;
  // The pivot is the origin of the local frame, so the translation part is its screen position.
  return FrameOf(obj, &f) ? f.toScreen.t : vec2(0.f);
}

void SetPivotScreenPosition(GameObject* obj, vec2 screenPoint) {
  NodeFrame f, pf;
  if (!obj || !obj->parent() || !FrameOf(obj, &f) || !FrameOf(obj->parent(), &pf)) return;
  // A displacement must ignore the parent's translation, hence ApplyVector. Under an unrotated
  // parent at 2 pixels per unit, a move of 40 pixels becomes 20 units.
  const vec2 delta = pf.toScreen.Inverse().ApplyVector(screenPoint - f.toScreen.t);
  RectTransform& rt = EnsureRect(*obj);
  rt.SetAnchoredPosition(rt.anchoredPosition + delta);
}

void SetParentKeepLayout(GameObject* obj, GameObject* parent) {
  if (!obj) return;
  NodeFrame before;
  FrameOf(obj, &before);
  // Has to be read before SetParent, which changes the chain that this position derives from.
  const vec2 pivotCanvas = before.toCanvas.t;
  obj->SetParent(parent, false);
  RectTransform& rt = EnsureRect(*obj);
  NodeFrame pf;
  if (!parent || !FrameOf(parent, &pf)) return;
  // The Transform offset is added on top of the anchored layout, so it is taken out before solving
  // for the anchored position.
  const vec2 q = pf.toCanvas.Inverse().Apply(pivotCanvas) - vec2(obj->transform().localPosition);
  const Rect& pl = pf.local;
  const vec2 span = rt.anchorMax - rt.anchorMin;
  const vec2 ref{pl.x + pl.width * (rt.anchorMin.x + span.x * rt.pivot.x),
                 pl.y + pl.height * (rt.anchorMin.y + span.y * rt.pivot.y)};
  rt.anchoredPosition = q - ref;
  // Inverts size = span * parent size + sizeDelta. A 200 wide object stretched across a 500 wide
  // parent gets 200 - 500 = -300; with both anchors at one point the span is 0 and it gets 200.
  rt.sizeDelta = vec2(before.local.width, before.local.height) - span * vec2(pl.width, pl.height);
  // The fields were written directly, not through setters, so the change has to be announced here.
  rt.MarkDirty();
}

}  // namespace engine::ui
