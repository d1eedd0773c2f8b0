/*
 * Places the children of grid, row and column groups, and sizes objects to their content.
 * LayoutIfChanged drives a pass: size fitters on the children run first, then a hash of the
 * group's inputs is compared with the stored one, and only a difference leads to Arrange. Arrange
 * computes a cell per child and hands it to PlaceChild, which writes the child's rectangle.
 * Measuring goes the other way: PreferredSizeOf asks a group for its preferred size, and the group
 * asks its children through the same function, so nested groups are measured from the inside out.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/json_util.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {

// Folds bytes in one after another, so the order of the calls matters as well as the values.
// Floats are hashed by their bit pattern: 0 and -0 differ, which at worst costs an extra arrange.
struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void F(float v) { Bytes(&v, sizeof v); }
  void I(std::uint64_t v) { Bytes(&v, sizeof v); }
  void V(vec2 v) {
    F(v.x);
    F(v.y);
  }
};

// The array form is all or nothing, four numbers or the default, while the object form may name
// single sides and keeps the default for the rest.
RectOffset ReadPadding(const nlohmann::json& s, RectOffset def) {
  auto it = s.find("padding");
  if (it == s.end()) return def;
  if (it->is_array() && it->size() == 4 && std::all_of(it->begin(), it->end(), [](auto& v) { return v.is_number(); }))
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
  if (it->is_object())
    return {json::Float(*it, "left", def.left), json::Float(*it, "right", def.right), json::Float(*it, "top", def.top),
            json::Float(*it, "bottom", def.bottom)};
  Log::Warn("layout \"padding\" must be [left, right, top, bottom]; default used");
  return def;
}

// The position in names becomes the enum value, so each table must list its names in enum order.
// An empty value keeps the default silently; an unknown one also warns.
template <class E, size_t N>
E ReadEnum(const nlohmann::json& s, const char* key, const char* const (&names)[N], E def) {
  const std::string v = json::String(s, key);
  if (v.empty()) return def;
  for (size_t i = 0; i < N; ++i)
    if (v == names[i]) return static_cast<E>(i);
  Log::Warn(std::string("layout setting \"") + key + "\" has an unknown value \"" + v + "\"; default used");
  return def;
}

// Size of a child under a parent of the given size, from its anchors and size delta.
vec2 CurrentSize(GameObject& child, vec2 parentSize) {
  const RectTransform* rt = child.rectTransform();
  if (!rt) return parentSize;
  // Anchors from 0 to 1 under a parent 200 wide with a size delta of -20 give 180; with coinciding
  // anchors the delta is the size itself.
  return (rt->anchorMax - rt->anchorMin) * parentSize + rt->sizeDelta;
}

// The tolerance keeps float rounding from counting as a change and causing endless rewrites.
bool Differs(vec2 a, vec2 b) { return std::abs(a.x - b.x) > 1e-4f || std::abs(a.y - b.y) > 1e-4f; }

}  // namespace

// ---- LayoutGroup -------------------------------------------------------------

void LayoutGroup::Configure(const nlohmann::json& s) {
  padding = ReadPadding(s, padding);
  childAlignment = ParseAnchor(json::String(s, "childAlignment", AnchorName(childAlignment)), childAlignment);
}

// Inactive children and those being destroyed take no cell, so the remaining ones close up.
std::vector<GameObject*> LayoutGroup::LayoutChildren() const {
  std::vector<GameObject*> out;
  for (GameObject* c : gameObject()->children())
    if (c->activeSelf() && !c->isDestroying()) out.push_back(c);
  return out;
}

// Covers the group's size, padding, alignment, subclass settings and, for each child in order, its
// identity, whether it takes part and its rectangle's version. Reordering children therefore
// changes the result too.
std::uint64_t LayoutGroup::Signature(const Rect& local) const {
  Hasher h;
  h.F(local.width);
  h.F(local.height);
  h.F(padding.left);
  h.F(padding.right);
  h.F(padding.top);
  h.F(padding.bottom);
  h.I(static_cast<std::uint64_t>(childAlignment));
  h.I(SettingsHash());
  for (GameObject* c : gameObject()->children()) {
    h.I(c->id().index);
    h.I(c->id().generation);
    h.I(c->activeSelf() && !c->isDestroying() ? 1 : 0);
    if (const RectTransform* rt = c->rectTransform()) h.I(rt->version);
  }
  return h.h | 1;  // never 0, which means "unknown"
}

void LayoutGroup::LayoutIfChanged(const Rect& local) {
  // Children sized by their content settle first, so they are placed at their new size.
  for (GameObject* c : LayoutChildren())
    if (auto* f = c->GetComponent<ContentSizeFitter>(); f && f->enabled()) f->Fit(*c, local);
  if (Signature(local) == signature_) return;
  Arrange(local);
  ++runs_;
  // Hashed again because Arrange may have changed the children's rectangles. The value from before
  // could then differ at the next call and arrange the group again for nothing.
  signature_ = Signature(local);
}

// Pins the child to the group's top-left corner and stores its pivot relative to that corner. In a
// group at (-100, -50) sized 200 by 100 the corner is (-100, 50); a 50 by 30 cell at (-90, 10)
// with a centred pivot has its pivot at (-65, 25), stored as (35, -25).
void LayoutGroup::PlaceChild(GameObject& child, const Rect& groupLocal, const Rect& cell) {
  RectTransform& rt = EnsureRect(child);
  const vec2 anchor{0.f, 1.f};
  const vec2 ref{groupLocal.x, groupLocal.yMax()};
  const vec2 pivotPos{cell.x + cell.width * rt.pivot.x, cell.y + cell.height * rt.pivot.y};
  const vec2 pos = pivotPos - ref;
  const vec2 size{cell.width, cell.height};
  // A child already in place is left alone, so a settled layout marks nothing dirty. As both
  // anchors coincide, the size delta written below is the full cell size.
  if (Differs(rt.anchorMin, anchor) || Differs(rt.anchorMax, anchor) || Differs(rt.anchoredPosition, pos) ||
      Differs(rt.sizeDelta, size)) {
    rt.anchorMin = rt.anchorMax = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    rt.MarkDirty();
  }
}

// ---- GridLayoutGroup ---------------------------------------------------------

namespace {
constexpr const char* kCorners[] = {"UpperLeft", "UpperRight", "LowerLeft", "LowerRight"};
constexpr const char* kAxes[] = {"Horizontal", "Vertical"};
constexpr const char* kConstraints[] = {"Flexible", "FixedColumnCount", "FixedRowCount"};
}  // namespace

void GridLayoutGroup::Configure(const nlohmann::json& s) {
  LayoutGroup::Configure(s);
  cellSize = json::Vec2(s, "cellSize", cellSize);
  spacing = json::Vec2(s, "spacing", spacing);
  startCorner = ReadEnum(s, "startCorner", kCorners, startCorner);
  startAxis = ReadEnum(s, "startAxis", kAxes, startAxis);
  constraint = ReadEnum(s, "constraint", kConstraints, constraint);
  // At least 1, since the count is used as a divisor.
  constraintCount = std::max(1, json::Int(s, "constraintCount", constraintCount));
}

// Feeds Signature. A new setting that affects Arrange must be added here, or changing it alone
// would not start a new layout.
std::uint64_t GridLayoutGroup::SettingsHash() const {
  Hasher h;
  h.V(cellSize);
  h.V(spacing);
  h.I(static_cast<std::uint64_t>(startCorner));
  h.I(static_cast<std::uint64_t>(startAxis));
  h.I(static_cast<std::uint64_t>(constraint));
  h.I(static_cast<std::uint64_t>(constraintCount));
  return h.h;
}

// Gives columns and rows, both at least 1 even for no children, so callers can divide by them.
glm::ivec2 GridLayoutGroup::GridShape(int n, float width, float height) const {
  const int count = std::max(0, n);
  const int k = std::max(1, constraintCount);
  int cols = 1, rows = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      cols = k;
      // Division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
      rows = (count + k - 1) / k;
      break;
    case Constraint::FixedRowCount:
      rows = k;
      cols = (count + k - 1) / k;
      break;
    case Constraint::Flexible: {
      const float stepX = cellSize.x + spacing.x, stepY = cellSize.y + spacing.y;
      // A line of cells has one gap fewer than cells, so one spacing is added before dividing by
      // the step. Width 320 with cells of 100 and spacing 10 gives 330 / 110 = 3. The small
      // constant keeps rounding from dropping a cell that fits exactly.
      const float availX = width - padding.horizontal() + spacing.x + 0.001f;
      const float availY = height - padding.vertical() + spacing.y + 0.001f;
      // A step of zero or less would make the division meaningless, so all children are taken to
      // fit on one line.
      cols = stepX > 0 ? std::max(1, static_cast<int>(std::floor(availX / stepX))) : count;
      rows = stepY > 0 ? std::max(1, static_cast<int>(std::floor(availY / stepY))) : count;
      break;
    }
  }
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  const int perMain = startAxis == Axis::Horizontal ? cols : rows;
  const int lines = std::max(1, (count + perMain - 1) / std::max(perMain, 1));
  // Trims the grid to the cells in use, so alignment works on the real content. With 5 children
  // and room for 3 across and 4 down, two lines are needed and the shape is 3 by 2.
  if (startAxis == Axis::Horizontal) return {std::clamp(cols, 1, std::max(count, 1)), std::clamp(rows, 1, lines)};
  return {std::clamp(cols, 1, lines), std::clamp(rows, 1, std::max(count, 1))};
}

void GridLayoutGroup::Arrange(const Rect& local) {
  const std::vector<GameObject*> kids = LayoutChildren();
  const int n = static_cast<int>(kids.size());
  if (n == 0) return;
  const glm::ivec2 shape = GridShape(n, local.width, local.height);
  // Cells fill the start axis first: a line holds as many cells as the grid is wide (or tall).
  const int perMain = startAxis == Axis::Horizontal ? shape.x : shape.y;
  const vec2 required{shape.x * cellSize.x + (shape.x - 1) * spacing.x,
                      shape.y * cellSize.y + (shape.y - 1) * spacing.y};
  const vec2 frac = AnchorFraction(childAlignment);
  // Shares out the free space by the alignment fraction: 400 available and 320 required at 0.5
  // starts 40 in. If the content is too large the free space is negative and a centred grid sticks
  // out equally on both sides.
  const float startX = padding.left + (local.width - padding.horizontal() - required.x) * frac.x;
  // Measured down from the top while the fraction grows upward, hence 1 - frac.y.
  const float startTop = padding.top + (local.height - padding.vertical() - required.y) * (1.f - frac.y);
  const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // With 3 columns filled horizontally, child 5 falls in column 2 of row 1. Starting from the
    // right mirrors this to column 3 - 1 - 2 = 0.
    int cx = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
    int cy = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
    if (fromRight) cx = shape.x - 1 - cx;
    if (fromBottom) cy = shape.y - 1 - cy;
    const float x = local.x + startX + (cellSize.x + spacing.x) * static_cast<float>(cx);
    const float top = local.yMax() - startTop - (cellSize.y + spacing.y) * static_cast<float>(cy);
    // top is the cell's upper edge, but a Rect starts at its lower one, so the height is
    // subtracted.
    PlaceChild(*kids[static_cast<size_t>(i)], local, {x, top - cellSize.y, cellSize.x, cellSize.y});
  }
}

vec2 GridLayoutGroup::PreferredSize() {
  const int n = static_cast<int>(LayoutChildren().size());
  const int k = std::max(1, constraintCount);
  int cols = 0, rows = 0;
  switch (constraint) {
    case Constraint::FixedColumnCount:
      cols = std::min(k, n);
      rows = (n + k - 1) / k;
      break;
    case Constraint::FixedRowCount:
      rows = std::min(k, n);
      cols = (n + k - 1) / k;
      break;
    case Constraint::Flexible:
      // No width is known while measuring, so a nearly square grid is assumed: 5 children give 3
      // columns and 2 rows.
      cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
      rows = cols > 0 ? (n + cols - 1) / cols : 0;
      break;
  }
  // Zero cells must give zero, as the formula would otherwise yield minus one spacing.
  auto extent = [](int c, float cell, float space) { return c > 0 ? c * cell + (c - 1) * space : 0.f; };
  return {padding.horizontal() + extent(cols, cellSize.x, spacing.x),
          padding.vertical() + extent(rows, cellSize.y, spacing.y)};
}

// ---- Horizontal / Vertical ---------------------------------------------------

void LinearLayoutGroup::Configure(const nlohmann::json& s) {
  LayoutGroup::Configure(s);
  spacing = json::Float(s, "spacing", spacing);
  childControlWidth = json::Bool(s, "childControlWidth", childControlWidth);
  childControlHeight = json::Bool(s, "childControlHeight", childControlHeight);
  childForceExpandWidth = json::Bool(s, "childForceExpandWidth", childForceExpandWidth);
  childForceExpandHeight = json::Bool(s, "childForceExpandHeight", childForceExpandHeight);
}

std::uint64_t LinearLayoutGroup::SettingsHash() const {
  Hasher h;
  h.F(spacing);
  // Each flag has its own bit, so no two combinations give the same number.
  h.I((childControlWidth ? 1u : 0u) | (childControlHeight ? 2u : 0u) | (childForceExpandWidth ? 4u : 0u) |
      (childForceExpandHeight ? 8u : 0u) | (horizontal_ ? 16u : 0u));
  return h.h;
}

// Measures the children first, because the spare space must be known before the first one can be
// placed. Rows and columns share the code by indexing vectors with main and cross.
void LinearLayoutGroup::Arrange(const Rect& local) {
  const std::vector<GameObject*> kids = LayoutChildren();
  if (kids.empty()) return;
  const int main = horizontal_ ? 0 : 1, cross = 1 - main;
  const bool controlMain = horizontal_ ? childControlWidth : childControlHeight;
  const bool controlCross = horizontal_ ? childControlHeight : childControlWidth;
  const bool expandMain = horizontal_ ? childForceExpandWidth : childForceExpandHeight;
  const bool expandCross = horizontal_ ? childForceExpandHeight : childForceExpandWidth;
  const vec2 size{local.width, local.height};
  const vec2 avail{size.x - padding.horizontal(), size.y - padding.vertical()};

  std::vector<vec2> sizes;
  float used = spacing * static_cast<float>(kids.size() - 1);
  for (GameObject* k : kids) {
    const vec2 current = CurrentSize(*k, size);
    const vec2 pref = PreferredSizeOf(*k);
    vec2 s;
    s[main] = controlMain ? pref[main] : current[main];
    // Expanding across the group works only for a controlled size; otherwise the child keeps its
    // own and is merely aligned.
    s[cross] = controlCross ? (expandCross ? avail[cross] : pref[cross]) : current[cross];
    sizes.push_back(s);
    used += s[main];
  }
  // Not below zero: children too long for the group run past its end rather than shrink.
  const float extra = std::max(0.f, avail[main] - used);
  const float share = expandMain ? extra / static_cast<float>(kids.size()) : 0.f;
  // Two children of 100 in a width of 300 without spacing leave a share of 50 each. Controlled
  // children grow to 150 here; others stay at 100 and get a slot of 150 further down.
  if (expandMain && controlMain)
    for (vec2& s : sizes) s[main] += share;
  const vec2 frac = AnchorFraction(childAlignment);
  // Along the main axis: from the left, or from the top for a column.
  const float mainFrac = horizontal_ ? frac.x : 1.f - frac.y;
  // Expansion uses up the spare space, so only without it does the alignment move the first child.
  float cursor = (horizontal_ ? padding.left : padding.top) + (expandMain ? 0.f : extra * mainFrac);
  for (size_t i = 0; i < kids.size(); ++i) {
    const vec2 s = sizes[i];
    const float slot = s[main] + (expandMain && !controlMain ? share : 0.f);
    // Places an unstretched child inside its wider slot: 50 spare at a fraction of 0.5 moves it by
    // 25.
    const float inSlot = (slot - s[main]) * mainFrac;
    Rect cell;
    cell.width = s.x;
    cell.height = s.y;
    if (horizontal_) {
      cell.x = local.x + cursor + inSlot;
      const float freeY = avail.y - s.y;
      cell.y = local.y + padding.bottom + freeY * frac.y;
    } else {
      const float top = local.yMax() - cursor - inSlot;
      cell.y = top - s.y;
      const float freeX = avail.x - s.x;
      cell.x = local.x + padding.left + freeX * frac.x;
    }
    PlaceChild(*kids[i], local, cell);
    cursor += slot + spacing;
  }
}

vec2 LinearLayoutGroup::PreferredSize() {
  const std::vector<GameObject*> kids = LayoutChildren();
  const int main = horizontal_ ? 0 : 1, cross = 1 - main;
  const bool controlMain = horizontal_ ? childControlWidth : childControlHeight;
  const bool controlCross = horizontal_ ? childControlHeight : childControlWidth;
  vec2 out{padding.horizontal(), padding.vertical()};
  float maxCross = 0.f;
  for (size_t i = 0; i < kids.size(); ++i) {
    // Measured against a zero parent, so a child with a rectangle counts by its size delta alone.
    // Its stretched part depends on the group's size, which is what is being worked out.
    const vec2 current = CurrentSize(*kids[i], vec2(0.f));
    const vec2 pref = PreferredSizeOf(*kids[i]);
    out[main] += (controlMain ? pref[main] : current[main]) + (i > 0 ? spacing : 0.f);
    // Lengths add up along the main axis, but across it only the largest child counts.
    maxCross = std::max(maxCross, controlCross ? pref[cross] : current[cross]);
  }
  out[cross] += maxCross;
  return out;
}

// ---- ContentSizeFitter -------------------------------------------------------

namespace {
constexpr const char* kFits[] = {"Unconstrained", "PreferredSize"};
}

void ContentSizeFitter::Configure(const nlohmann::json& s) {
  horizontalFit = ReadEnum(s, "horizontalFit", kFits, horizontalFit);
  verticalFit = ReadEnum(s, "verticalFit", kFits, verticalFit);
}

void ContentSizeFitter::Fit(GameObject& self, const Rect& parentLocal) {
  if (horizontalFit == Fit::Unconstrained && verticalFit == Fit::Unconstrained) return;
  RectTransform* rt = self.rectTransform();
  if (!rt) return;
  const vec2 pref = PreferredSizeOf(self);
  // The part of the size that comes from the anchors. Size deltas are added to it, so a preferred
  // width of 120 over a span of 100 needs a delta of 20.
  const vec2 span = (rt->anchorMax - rt->anchorMin) * vec2(parentLocal.width, parentLocal.height);
  vec2 size = rt->sizeDelta;
  if (horizontalFit == Fit::PreferredSize) size.x = pref.x - span.x;
  if (verticalFit == Fit::PreferredSize) {
    // The height follows the width in use: wrapped text needs more lines when narrower.
    float h = pref.y;
    // A layout group's height comes from its children, so the query by width is left to objects
    // without one. It uses size.x as just updated, which is why the width is settled first.
    if (!self.GetComponent<LayoutGroup>())
      for (const auto& c : self.components())
        if (auto* e = dynamic_cast<ILayoutElement*>(c.get()); e && c->enabled()) {
          h = e->PreferredHeightForWidth(span.x + size.x);
          break;
        }
    size.y = h - span.y;
  }
  // Writing an unchanged size could make the parent group lay out again, so only real differences
  // are stored.
  if (Differs(size, rt->sizeDelta)) rt->SetSizeDelta(size);
}

// An enabled layout group takes precedence, then the first enabled component that can measure
// itself, then the plain size delta. An object with none of these counts as zero.
vec2 PreferredSizeOf(GameObject& obj) {
  if (auto* g = obj.GetComponent<LayoutGroup>(); g && g->enabled()) return g->PreferredSize();
  for (const auto& c : obj.components())
    if (auto* e = dynamic_cast<ILayoutElement*>(c.get()); e && c->enabled()) return e->PreferredSize();
  const RectTransform* rt = obj.rectTransform();
  return rt ? rt->sizeDelta : vec2(0.f);
}

}  // namespace engine::ui
