/*
 * Loads sprites by resource path, reads material settings from JSON, and turns an image's
 * rectangle into coloured, textured triangles. LoadSprite goes through a cache shared by the
 * images; a miss builds the sprite from a whole picture or from one entry of an atlas, and a
 * failed build is cached too, marked as not loaded. Configure stores the sprite, fill and material
 * settings, Awake may then resize the object to its sprite, and Emit reads them to fill a draw
 * batch. The geometry helpers append to that batch in local coordinates and apply the node's
 * screen transform to the vertices.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/resources/resources.h"

namespace engine::ui {

// ---- Material ----------------------------------------------------------------

float Material::GetFloat(std::string_view name, float def) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? def : it->second;
}

vec4 Material::GetVector(std::string_view name, vec4 def) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? def : it->second;
}

bool Material::HasProperty(std::string_view name) const {
  return floats_.find(name) != floats_.end() || vectors_.find(name) != vectors_.end();
}

// A bare string is taken as the shader name alone. In the object form, entries of the wrong type
// are skipped, so one bad parameter does not lose the others.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j) {
  auto m = std::make_shared<Material>();
  if (j.is_string()) {
    m->shader = j.get<std::string>();
    return m;
  }
  m->shader = json::String(j, "shader");
  if (auto f = j.find("floats"); f != j.end() && f->is_object())
    for (auto it = f->begin(); it != f->end(); ++it)
      if (it->is_number()) m->SetFloat(it.key(), it->get<float>());
  if (auto v = j.find("vectors"); v != j.end() && v->is_object())
    for (auto it = v->begin(); it != v->end(); ++it) {
      // Starts at zero so that short arrays are padded: [3, 5] is stored as (3, 5, 0, 0). An
      // element that is not a number leaves its component at 0.
      vec4 value{0.f};
      if (it->is_array() && it->size() >= 2 && it->size() <= 4) {
        for (size_t i = 0; i < it->size(); ++i)
          if ((*it)[i].is_number()) value[static_cast<int>(i)] = (*it)[i].get<float>();
        m->SetVector(it.key(), value);
      } else {
        Log::Warn("material vector \"" + it.key() + "\" must be 2 to 4 numbers; ignored");
      }
    }
  return m;
}

// ---- Sprites -----------------------------------------------------------------

UvRect Sprite::uv() const {
  // Without a known texture size the divisions below would be by zero, so the whole texture is
  // used.
  if (textureSize.x <= 0 || textureSize.y <= 0) return {0.f, 0.f, 1.f, 1.f};
  const vec2 ts(textureSize);
  return {pixelRect.x / ts.x, pixelRect.y / ts.y, pixelRect.width / ts.x, pixelRect.height / ts.y};
}

namespace {

// Keyed by the full path including any "#entry" part, so two sprites of one atlas have separate
// entries.
std::unordered_map<std::string, std::shared_ptr<const Sprite>>& SpriteCache() {
  static std::unordered_map<std::string, std::shared_ptr<const Sprite>> cache;
  return cache;
}

// Asks stb only for the dimensions, without decoding the pixels. *size is written only on success.
bool ImageSize(Resources& res, std::string_view path, glm::ivec2* size) {
  auto file = res.ResolveImage(path);
  if (!file) return false;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info(file->string().c_str(), &w, &h, &comp)) {
    Log::Error("image \"" + std::string(path) + "\" is not a readable image");
    return false;
  }
  *size = {w, h};
  return true;
}

// Returns a sprite even on failure. loaded is set as the last step of each successful branch, so
// every early return hands back a sprite that has its name but counts as not loaded.
std::shared_ptr<Sprite> BuildSprite(std::string_view path) {
  auto s = std::make_shared<Sprite>();
  s->name = std::string(path);
  Resources* res = Resources::Current();
  const size_t hash = path.find('#');
  if (hash == std::string_view::npos) {
    s->texture = s->name;
    if (res && ImageSize(*res, path, &s->textureSize)) {
      s->pixelRect = {0.f, 0.f, static_cast<float>(s->textureSize.x), static_cast<float>(s->textureSize.y)};
      s->loaded = true;
    }
    return s;
  }
  const std::string atlasPath(path.substr(0, hash));
  const std::string entry(path.substr(hash + 1));
  auto text = res ? res->LoadText(atlasPath) : std::nullopt;
  if (!text) return s;
  // With exceptions turned off, malformed text gives a discarded value, which the check below
  // rejects together with missing fields.
  const nlohmann::json atlas = nlohmann::json::parse(*text, nullptr, false);
  const std::string texture = json::String(atlas, "texture");
  auto sprites = atlas.is_object() ? atlas.find("sprites") : atlas.end();
  if (atlas.is_discarded() || texture.empty() || sprites == atlas.end() || !sprites->is_object()) {
    Log::Error("atlas \"" + atlasPath + "\" is not a sprite atlas description");
    return s;
  }
  auto it = sprites->find(entry);
  if (it == sprites->end()) {
    Log::Error("atlas \"" + atlasPath + "\" has no sprite \"" + entry + "\"");
    return s;
  }
  s->texture = texture;
  if (!ImageSize(*res, texture, &s->textureSize)) return s;
  float r[4] = {0, 0, 0, 0};
  const auto rect = it->find("rect");
  if (rect == it->end() || !rect->is_array() || rect->size() != 4) {
    Log::Error("atlas \"" + atlasPath + "\" sprite \"" + entry + "\" needs \"rect\": [x, y, w, h]");
    return s;
  }
  // For a texture 256 pixels high, a rect of [8, 10, 32, 20] ends up with y = 256 - 10 - 20 = 226,
  // its lower edge counted from the bottom.
  for (size_t i = 0; i < 4; ++i) r[i] = (*rect)[i].is_number() ? (*rect)[i].get<float>() : 0.f;
  // Atlas rectangles count rows from the top, textures from the bottom.
  s->pixelRect = {r[0], static_cast<float>(s->textureSize.y) - r[1] - r[3], r[2], r[3]};
  if (auto b = it->find("border"); b != it->end() && b->is_array() && b->size() == 4)
    for (size_t i = 0; i < 4; ++i) s->border[static_cast<int>(i)] = (*b)[i].is_number() ? (*b)[i].get<float>() : 0.f;
  s->loaded = true;
  return s;
}

}  // namespace

// Images that already hold a sprite keep it alive through their shared pointer; only later
// LoadSprite calls build afresh.
void ResetSpriteCache() { SpriteCache().clear(); }

// Failed sprites are kept as well, so a bad path is not tried again until ResetSpriteCache.
std::shared_ptr<const Sprite> LoadSprite(std::string_view path) {
  auto& cache = SpriteCache();
  const std::string key(path);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const Sprite> s = BuildSprite(path);
  cache.emplace(key, s);
  return s;
}

// ---- geometry helpers ---------------------------------------------------------

namespace {

// p0 and p1 are opposite corners. The vertices run counter-clockwise in local space when p0 is the
// lower left one, which the callers here rely on for a consistent winding.
void AddQuad(DrawBatch& b, const Affine2& m, vec2 p0, vec2 p1, vec4 color, vec2 uv0, vec2 uv1) {
  // Indices count from the start of the batch, so they are offset by the vertices already in it.
  const auto base = static_cast<std::uint32_t>(b.vertices.size());
  b.vertices.push_back({m.Apply({p0.x, p0.y}), {uv0.x, uv0.y}, color});
  b.vertices.push_back({m.Apply({p1.x, p0.y}), {uv1.x, uv0.y}, color});
  b.vertices.push_back({m.Apply({p1.x, p1.y}), {uv1.x, uv1.y}, color});
  b.vertices.push_back({m.Apply({p0.x, p1.y}), {uv0.x, uv1.y}, color});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.indices.push_back(base + i);
}

// Axis-aligned quad from corner (x0, y0) to (x1, y1) with matching texture corners.
void AddRectQuad(DrawBatch& b, const Affine2& m, const Rect& r, const UvRect& uv, vec4 color) {
  AddQuad(b, m, {r.x, r.y}, {r.xMax(), r.yMax()}, color, {uv.x, uv.y}, {uv.x + uv.width, uv.y + uv.height});
}

}  // namespace

// ---- Graphic -----------------------------------------------------------------

void Graphic::Configure(const nlohmann::json& s) {
  color = json::Color(s, "color", color);
  raycastTarget = json::Bool(s, "raycastTarget", raycastTarget);
}

void Graphic::Awake() { EnsureRect(*gameObject()); }

// The clip is tested in screen space and the rectangle in local space, so the point is taken back
// through the inverse transform. A degenerate transform has no inverse and must be rejected first.
bool Graphic::HitTest(vec2 screenPoint, const NodeFrame& frame) const {
  if (frame.local.width <= 0.f || frame.local.height <= 0.f || frame.toScreen.Degenerate()) return false;
  if (frame.clipped && !frame.clip.Contains(screenPoint)) return false;
  return frame.local.Contains(frame.toScreen.Inverse().Apply(screenPoint));
}

// ---- Image -------------------------------------------------------------------

void Image::SetSprite(std::string_view path) {
  if (path.empty()) {
    sprite_.reset();
    return;
  }
  sprite_ = LoadSprite(path);
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

void Image::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.f, 1.f); }

void Image::SetNativeSize() {
  // The rectangle is left untouched when there is no usable sprite, since its size would be
  // meaningless.
  if (!sprite_ || !sprite_->loaded) return;
  RectTransform& rt = EnsureRect(*gameObject());
  // Native size means the rectangle itself, so stretched anchors collapse.
  rt.SetAnchors(rt.anchorMin, rt.anchorMin);
  rt.SetSizeDelta(sprite_->size());
}

// Falls back to the rectangle's own size delta, so a layout does not collapse an image whose
// sprite is absent or failed to load.
vec2 Image::PreferredSize() {
  if (sprite_ && sprite_->loaded) return sprite_->size();
  const RectTransform* rt = gameObject()->rectTransform();
  return rt ? rt->sizeDelta : vec2(0.f);
}

namespace {
constexpr const char* kTypes[] = {"Simple", "Sliced", "Filled"};
constexpr const char* kMethods[] = {"Horizontal", "Vertical", "Radial360"};
constexpr const char* kOrigins360[] = {"Bottom", "Right", "Top", "Left"};

// The returned position is cast straight to an enum or an origin value, so the order of the name
// tables must match those values. Missing or unknown names give def.
template <size_t N>
int IndexOf(const std::string& v, const char* const (&names)[N], int def) {
  for (size_t i = 0; i < N; ++i)
    if (v == names[i]) return static_cast<int>(i);
  return def;
}
}  // namespace

// The order of reading matters: the sprite comes before "border", which modifies it, and the fill
// method before the fill origin, whose names depend on it.
void Image::Configure(const nlohmann::json& s) {
  Graphic::Configure(s);
  if (auto sp = json::String(s, "sprite"); !sp.empty()) SetSprite(sp);
  // Giving a fill method without a recognised image type implies Filled, so the settings need not
  // state both.
  const bool hasMethod = s.contains("fillMethod");
  type = static_cast<Type>(IndexOf(json::String(s, "imageType"), kTypes,
                                   hasMethod ? static_cast<int>(Type::Filled) : static_cast<int>(type)));
  fillMethod = static_cast<FillMethod>(IndexOf(json::String(s, "fillMethod"), kMethods, static_cast<int>(fillMethod)));
  if (auto o = s.find("fillOrigin"); o != s.end()) {
    // Integers are stored unchecked: EmitRadial clamps them, and the linear fills treat any value
    // but 1 as the left or bottom edge.
    if (o->is_number_integer()) {
      fillOrigin = o->get<int>();
    } else if (o->is_string()) {
      const std::string v = o->get<std::string>();
      // Left/Bottom are 0 and Right/Top 1 for the linear fills.
      if (fillMethod == FillMethod::Radial360)
        fillOrigin = IndexOf(v, kOrigins360, fillOrigin);
      else
        fillOrigin = (v == "Right" || v == "Top") ? 1 : 0;
    }
  }
  fillClockwise = json::Bool(s, "fillClockwise", fillClockwise);
  SetFillAmount(json::Float(s, "fillAmount", fillAmount_));
  preserveAspect = json::Bool(s, "preserveAspect", preserveAspect);
  if (auto b = s.find("border"); b != s.end() && sprite_) {
    float v[4];
    if (b->is_array() && b->size() == 4) {
      for (size_t i = 0; i < 4; ++i) v[i] = (*b)[i].is_number() ? (*b)[i].get<float>() : 0.f;
      // The sprite may be shared through the cache with other images, so the border is changed on
      // a private copy. Writing to the shared one would alter all of them.
      auto copy = std::make_shared<Sprite>(*sprite_);
      copy->border = {v[0], v[1], v[2], v[3]};
      sprite_ = copy;
    }
  }
  if (auto m = s.find("material"); m != s.end()) material_ = Material::FromJson(*m);
  // Only remembered here and acted on in Awake. A later Configure without the key switches it off
  // again.
  nativeSizeOnAwake_ = json::Bool(s, "nativeSize", false);
}

void Image::Awake() {
  Graphic::Awake();
  if (nativeSizeOnAwake_) SetNativeSize();
}

namespace {

// A point of the unit square [0,1]^2 on its boundary in direction `deg` from the centre.
vec2 SquareBoundary(float deg) {
  const float rad = glm::radians(deg);
  const vec2 d{std::cos(rad), std::sin(rad)};
  // Dividing by the larger component pushes the unit vector out to the square's edge: 45 degrees
  // gives (0.5, 0.5) + 0.5 * (1, 1) = (1, 1), the corner. For a unit vector this component is at
  // least about 0.7, so it is not zero.
  const float m = std::max(std::abs(d.x), std::abs(d.y));
  return vec2(0.5f) + 0.5f * d / m;
}

// Builds a triangle fan from the centre to points on the rectangle's rim. Corners passed by the
// sweep get a vertex of their own, otherwise the fan would cut them off. An amount of 0.5 sweeps
// 180 degrees with rim points at 0, 45, 135 and 180, making three triangles.
void EmitRadial(DrawBatch& b, const Affine2& m, const Rect& r, const UvRect& uv, vec4 color, float amount, int origin,
                bool clockwise) {
  static constexpr float kStart[] = {-90.f, 0.f, 90.f, 180.f};  // Bottom, Right, Top, Left
  // Clamped because fillOrigin is a public field that can hold any integer, and this indexes a
  // table of four.
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = amount * 360.f;
  const float dir = clockwise ? -1.f : 1.f;
  std::vector<float> steps{0.f};
  // Every origin is on an axis, so the square's corners lie 45 degrees and then
  // every 90 degrees along the sweep, whichever way it turns.
  for (float t = 45.f; t < sweep; t += 90.f) steps.push_back(t);
  // The loop stops strictly before the sweep, so a sweep that ends on a corner adds it once: 0.125
  // gives just 0 and 45.
  steps.push_back(sweep);
  auto place = [&](vec2 q) {
    return UIVertex{
        m.Apply({r.x + q.x * r.width, r.y + q.y * r.height}), {uv.x + q.x * uv.width, uv.y + q.y * uv.height}, color};
  };
  const auto centre = static_cast<std::uint32_t>(b.vertices.size());
  b.vertices.push_back(place(vec2(0.5f)));
  for (float t : steps) b.vertices.push_back(place(SquareBoundary(start + dir * t)));
  // Rim point i was pushed at centre + i, so i and i + 1 are neighbours and n steps make n - 1
  // triangles.
  for (std::uint32_t i = 1; i + 1 < static_cast<std::uint32_t>(steps.size()) + 1; ++i) {
    // Keep every triangle counter-clockwise on screen.
    if (clockwise) {
      b.indices.insert(b.indices.end(), {centre, centre + i + 1, centre + i});
    } else {
      b.indices.insert(b.indices.end(), {centre, centre + i, centre + i + 1});
    }
  }
}

// Cuts the rectangle into a 3 by 3 grid: corners keep their border size, edges stretch along one
// axis and the middle along both.
void EmitSliced(DrawBatch& b, const Affine2& m, const Rect& r, const Sprite& s, vec4 color) {
  float l = s.border[0], bo = s.border[1], ri = s.border[2], t = s.border[3];
  // Borders shrink together when the rectangle is smaller than they are.
  if (l + ri > r.width && l + ri > 0) {
    // Borders of 30 and 10 in a rectangle 20 wide give k = 0.5 and become 15 and 5, which fill it
    // exactly without crossing.
    const float k = r.width / (l + ri);
    l *= k;
    ri *= k;
  }
  if (bo + t > r.height && bo + t > 0) {
    const float k = r.height / (bo + t);
    bo *= k;
    t *= k;
  }
  const UvRect uv = s.uv();
  // Raised to at least 1 so the border fractions below do not divide by zero.
  const vec2 ts = glm::max(vec2(s.textureSize), vec2(1.f));
  const float xs[4] = {r.x, r.x + l, r.xMax() - ri, r.xMax()};
  const float ys[4] = {r.y, r.y + bo, r.yMax() - t, r.yMax()};
  // Texture cuts use the unshrunk borders, so a squeezed rectangle shows the whole border artwork
  // scaled down instead of cropping it.
  const float us[4] = {uv.x, uv.x + s.border[0] / ts.x, uv.x + uv.width - s.border[2] / ts.x, uv.x + uv.width};
  const float vs[4] = {uv.y, uv.y + s.border[1] / ts.y, uv.y + uv.height - s.border[3] / ts.y, uv.y + uv.height};
  for (int iy = 0; iy < 3; ++iy)
    for (int ix = 0; ix < 3; ++ix) {
      // A zero border leaves an empty row or column, which needs no quad.
      if (xs[ix + 1] - xs[ix] <= 0.f || ys[iy + 1] - ys[iy] <= 0.f) continue;
      AddQuad(b, m, {xs[ix], ys[iy]}, {xs[ix + 1], ys[iy + 1]}, color, {us[ix], vs[iy]}, {us[ix + 1], vs[iy + 1]});
    }
}

}  // namespace

// Sets the batch's texture and material, fits the rectangle to the sprite's aspect if asked, then
// adds geometry by type. An empty rectangle returns before the batch is touched.
void Image::Emit(DrawBatch& out, const NodeFrame& frame, const CanvasSpace& space) {
  Rect r = frame.local;
  if (r.width <= 0.f || r.height <= 0.f) return;
  const vec4 c = drawColor();
  const Sprite* s = sprite_.get();
  // A sprite that could not be loaded draws as a plain quad, like no sprite at all.
  out.texture = s && s->loaded ? s->texture : std::string();
  out.material = DrawMaterial::Sprite;
  if (material_ && !material_->shader.empty()) {
    // Only the circle-hole shader has its parameters worked out here; any other shader is passed
    // on by name.
    if (material_->shader != kCircleHoleMaskShader) {
      out.materialName = material_->shader;
    } else {
      out.material = DrawMaterial::CircleHoleMask;
      const vec4 centre = material_->GetVector("_Center");
      // The centre is an offset from the middle of the screen in layout units. On a 1920 by 1080
      // screen with scale 2, (10, 0) lands at (980, 540).
      out.holeCenter = vec2(space.screen) * 0.5f + vec2(centre.x, centre.y) * space.scale;
      out.holeRadius = material_->GetFloat("_Radius") * space.scale;
      // Kept at 1 or more after scaling, so the rim does not shrink to zero width.
      out.holeSoftness = std::max(material_->GetFloat("_Softness", 1.f) * space.scale, 1.f);
    }
  }
  if (preserveAspect && s && s->loaded && s->size().x > 0 && s->size().y > 0) {
    const float aspect = s->size().x / s->size().y;
    // A square sprite in a 200 by 100 rectangle is limited by height: the width becomes 100 and x
    // moves right by 50 to stay centred.
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      const float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  const UvRect uv = s ? s->uv() : UvRect{0.f, 0.f, 1.f, 1.f};
  const Affine2& m = frame.toScreen;
  switch (type) {
    case Type::Simple: AddRectQuad(out, m, r, uv, c); break;
    case Type::Sliced:
      if (s && s->border != vec4(0.f))
        EmitSliced(out, m, r, *s, c);
      else
        AddRectQuad(out, m, r, uv, c);
      break;
    case Type::Filled: {
      const float a = fillAmount_;
      if (a <= 0.f) return;
      if (fillMethod == FillMethod::Radial360) {
        EmitRadial(out, m, r, uv, c, a, fillOrigin, fillClockwise);
        break;
      }
      Rect fr = r;
      UvRect fu = uv;
      const bool horizontal = fillMethod == FillMethod::Horizontal;
      // Rectangle and texture range are cut by the same fraction, so the picture is revealed
      // rather than squeezed. At 0.25 a 200 wide image draws 50 units; with origin 1 both start
      // points move so that the right edge stays fixed.
      if (horizontal) {
        fr.width = r.width * a;
        fu.width = uv.width * a;
        if (fillOrigin == 1) {
          fr.x = r.xMax() - fr.width;
          fu.x = uv.x + uv.width - fu.width;
        }
      } else {
        fr.height = r.height * a;
        fu.height = uv.height * a;
        if (fillOrigin == 1) {
          fr.y = r.yMax() - fr.height;
          fu.y = uv.y + uv.height - fu.height;
        }
      }
      AddRectQuad(out, m, fr, fu, c);
      break;
    }
  }
}

}  // namespace engine::ui
