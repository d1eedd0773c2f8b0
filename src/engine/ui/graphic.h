#pragma once
// Drawable widgets: the Graphic base (colour, ray-cast target), Image (sprites,
// fill, nine-slice, material parameters) and Text (bitmap-font strings). Each
// emits its triangles into the canvas draw list; sprites and fonts are shared,
// immutable resources cached per World. Widgets draw only while their object is
// active and the component enabled; callers keep them through Ref<T>.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/ext/vector_int2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/color_target.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_types.h"

namespace engine::ui {

inline constexpr const char* kCircleHoleMaskShader = "UI/CircleHoleMask";

// Named shader parameters ("_Center", "_Radius", ...). Shared by the images that
// were given the same material.
class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
  std::string shader;

  void SetFloat(std::string_view name, float v) { floats_[std::string(name)] = v; }
  float GetFloat(std::string_view name, float def = 0.f) const;
  void SetVector(std::string_view name, vec4 v) { vectors_[std::string(name)] = v; }
  vec4 GetVector(std::string_view name, vec4 def = vec4(0.f)) const;
  bool HasProperty(std::string_view name) const;
  const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
  const std::map<std::string, vec4, std::less<>>& vectors() const { return vectors_; }

  // {"shader": "UI/CircleHoleMask", "floats": {"_Radius": 90, "_Softness": 4}, "vectors": {"_Center": [0, 0, 0, 0]}}
  // CircleHoleMask: centre (layout units from the screen centre), radius and the
  // half-width of the soft rim, all in layout units.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& j);

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, vec4, std::less<>> vectors_;
};

// A rectangle of a texture. "UI_Image/Home/logo" is a whole PNG; "UI_Image/Atlas#gun"
// is the entry "gun" of the atlas description "UI_Image/Atlas.json":
//   {"texture": "UI_Image/AtlasSheet", "sprites": {"gun": {"rect": [x, y, w, h], "border": [l, b, r, t]}}}
// with the rectangle in pixels from the texture's top-left corner.
struct Sprite {
  std::string name;     // the resource path it was loaded by
  std::string texture;  // resource path of the texture image
  glm::ivec2 textureSize{0};
  Rect pixelRect;       // in the texture, pixels, origin bottom-left
  vec4 border{0.f};     // nine-slice borders in pixels: left, bottom, right, top
  bool loaded = false;  // false when the image could not be found or read

  vec2 size() const { return {pixelRect.width, pixelRect.height}; }
  UvRect uv() const;
};

// Cached per World; a path that cannot be loaded gives a sprite with loaded == false
// (reported once by the resources), so its name survives for dumps and scripts.
std::shared_ptr<const Sprite> LoadSprite(std::string_view path);
// Drops every cached sprite; run at World teardown (RegisterUiModule).
void ResetSpriteCache();

class Graphic : public UiComponent, public IColorTarget {
 public:
  unsigned uiRole() const override { return kGraphic; }
  vec4 color{1.f};
  bool raycastTarget = true;

  vec4 GetColor() override { return color; }
  void SetColor(vec4 c) override { color = c; }
  vec4* ColorStorage() override { return &color; }
  // A multiplier owned by an interactive widget (pressed / disabled look).
  void SetTint(vec4 t) { tint_ = t; }
  vec4 tint() const { return tint_; }
  vec4 drawColor() const { return color * tint_; }

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;

  // Appends this graphic's triangles (screen pixels) and sets the batch's texture
  // and material fields. Nothing is added when there is nothing to draw.
  virtual void Emit(DrawBatch& out, const NodeFrame& frame, const CanvasSpace& space) = 0;
  // Whether a screen point falls on the graphic (its rectangle, inside any clip).
  virtual bool HitTest(vec2 screenPoint, const NodeFrame& frame) const;

 private:
  vec4 tint_{1.f};
};

class Image final : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values: Horizontal 0 Left, 1 Right; Vertical 0 Bottom, 1 Top;
  // Radial360 0 Bottom, 1 Right, 2 Top, 3 Left.
  enum Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  void SetSprite(std::string_view path);
  void SetSprite(std::shared_ptr<const Sprite> sprite);
  const Sprite* sprite() const { return sprite_.get(); }
  std::string spriteName() const { return sprite_ ? sprite_->name : std::string(); }

  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);

  // Sizes the rectangle to the sprite's pixel size (one layout unit per pixel).
  void SetNativeSize();

  Material* material() const { return material_.get(); }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

  vec2 PreferredSize() override;
  void Configure(const nlohmann::json& settings) override;
  void Emit(DrawBatch& out, const NodeFrame& frame, const CanvasSpace& space) override;

 private:
  std::shared_ptr<const Sprite> sprite_;
  std::shared_ptr<Material> material_;
  float fillAmount_ = 1.f;
  bool nativeSizeOnAwake_ = false;

 public:
  void Awake() override;
};

class Text : public Graphic, public ILayoutElement {
 public:
  TextAnchor alignment = TextAnchor::UpperLeft;
  vec4 outlineColor{0.f, 0.f, 0.f, 1.f};
  float outlineWidth = 0.f;  // layout units; 0 = no outline
  bool bestFit = false;      // kept for templates; sizes never change to fit
  bool wrap = true;          // break lines at the rectangle's width
  float lineSpacing = 1.f;

  const std::string& text() const { return text_; }
  void SetText(std::string text);
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);
  const std::string& fontPath() const { return fontPath_; }
  void SetFont(std::string path);
  void SetFont(std::shared_ptr<Font> font);
  Font* font();

  // Lines after wrapping at `width` (layout units), and each line's width.
  struct Line {
    std::u32string chars;
    float width = 0.f;
  };
  std::vector<Line> Layout(float width);
  float lineHeight();

  vec2 PreferredSize() override;
  float PreferredHeightForWidth(float width) override;
  void Configure(const nlohmann::json& settings) override;
  void Emit(DrawBatch& out, const NodeFrame& frame, const CanvasSpace& space) override;

 private:
  float Advance(char32_t c);
  float FontScale();
  void Changed();
  // The font's glyph extents above and below the pen line (font pixels).
  vec2 AscentDescent(const Font& f);
  // Layout(width) as last drawn, made again when anything it reads has changed.
  const std::vector<Line>& DrawnLines(float width);

  // What a drawn frame's layout and the font's extents were made from; the glyph
  // version stands for the font's table, the text's for text_.
  struct Laid {
    const Font* font = nullptr;
    std::uint64_t glyphs = 0, text = 0;
    int lineHeight = 0, baseSize = 0, fontSize = 0;
    bool wrap = false, made = false;
    float width = 0.f;
    std::vector<Line> lines;
  } laid_;
  const Font* extentsFont_ = nullptr;
  std::uint64_t extentsGlyphs_ = 0;
  vec2 extents_{0.f};
  std::uint64_t textVersion_ = 0;
  std::string text_;
  std::string fontPath_;
  int fontSize_ = 24;
  std::shared_ptr<Font> font_;
  std::int64_t fontTriedFrame_ = -1;
};

std::u32string DecodeUtf8(std::string_view s);

}  // namespace engine::ui
