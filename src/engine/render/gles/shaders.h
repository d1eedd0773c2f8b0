#pragma once
// GLSL ES 3.00 sources of the renderer's programs. Software rasterisers spread
// fragment work over all cores but shade vertices on one thread, so meshes share
// vertices and are lit per face at their provoking vertex, the sky is coloured per
// vertex, and what a pixel needs is worked out per vertex wherever it can be.

#include <string>

namespace engine::shaders {

// What both mesh programs share: the frame's light and eye, the outputs the fragment
// program fogs with, and the flat lighting of a face from its normal (turned towards
// the eye for faces seen from behind). Spliced into both sources by MeshVs and
// MergedMeshVs below.
inline constexpr const char* kMeshLighting = R"(
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec3 vEyeOffset;
flat out vec4 vColor;
flat out float vEmissive;
void LightAndPlace(vec3 world, vec3 n, vec4 color, float emissive) {
  vEyeOffset = world - uEye;
  n = dot(n, vEyeOffset) > 0.0 ? -n : n;
  float diffuse = max(dot(normalize(n), -uLightDir), 0.0);
  vec3 lit = color.rgb * (uAmbient + uLightColor * diffuse);
  vColor = vec4(mix(lit, color.rgb, emissive), color.a);
  vEmissive = emissive;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Meshes share vertices between faces (a fraction of the vertex work, which software
// GL does on one thread). Faces are lit flat, once per vertex: the normal comes from
// each triangle's provoking vertex (see WeldPrimitive), through the cofactor of the
// instance's matrix (the inverse transpose up to scale, so stretched primitives keep
// true normals), turned towards the eye for faces seen from behind. Pixels only fog.
inline constexpr const char* kMeshVsInputs = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aWorld0;
layout(location = 3) in vec4 aWorld1;
layout(location = 4) in vec4 aWorld2;
layout(location = 5) in vec4 aWorld3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aEmissive;
)";
inline constexpr const char* kMeshVsMain = R"(
void main() {
  vec4 wp = mat4(aWorld0, aWorld1, aWorld2, aWorld3) * vec4(aPosition, 1.0);
  vec3 c0 = aWorld0.xyz, c1 = aWorld1.xyz, c2 = aWorld2.xyz;
  vec3 x12 = cross(c1, c2);
  vec3 n = (aNormal.x * x12 + aNormal.y * cross(c2, c0) + aNormal.z * cross(c0, c1)) * sign(dot(c0, x12));
  LightAndPlace(wp.xyz, n, aColor, aEmissive);
}
)";

// Merged geometry (static batches): positions and face normals already in world
// space, colour per vertex; lit and fogged as instances are.
inline constexpr const char* kMergedMeshVsInputs = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aEmissive;
)";
inline constexpr const char* kMergedMeshVsMain = R"(
void main() { LightAndPlace(aPosition, aNormal, aColor, aEmissive); }
)";

inline const char* MeshVs() {
  static const std::string source = std::string(kMeshVsInputs) + kMeshLighting + kMeshVsMain;
  return source.c_str();
}
inline const char* MergedMeshVs() {
  static const std::string source = std::string(kMergedMeshVsInputs) + kMeshLighting + kMergedMeshVsMain;
  return source.c_str();
}

inline constexpr const char* kMeshFs = R"(#version 300 es
precision mediump float;
in highp vec3 vEyeOffset;
flat in vec4 vColor;
flat in float vEmissive;
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, 1 / (end - start); y = 0 disables fog
out vec4 fragColor;
void main() {
  float fog = clamp((length(vEyeOffset) - uFog.x) * uFog.y, 0.0, 1.0) * (1.0 - vEmissive);
  fragColor = vec4(mix(vColor.rgb, uFogColor, fog), vColor.a);
}
)";

// A grid over the whole screen at the far plane, coloured per vertex (the gradient
// is smooth, and per-pixel work is what software rasterisers pay for). Drawn after
// the opaque geometry so only uncovered pixels are filled.
inline constexpr int kSkyColumns = 6, kSkyRows = 32;
inline constexpr const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec2 uGrid;  // columns, rows
out vec3 vColor;
void main() {
  int quad = gl_VertexID / 6;
  int corner = gl_VertexID % 6;
  int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  int cols = int(uGrid.x);
  vec2 cell = vec2(float(quad % cols + cx), float(quad / cols + cy));
  vec2 p = cell / uGrid * 2.0 - 1.0;
  vec4 ray = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(ray.xyz / ray.w - uEye);
  float t = dir.y;
  vec3 c = t >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.55)) : mix(uHorizon, uBottom, min(1.0, -t * 6.0));
  float sun = max(dot(dir, -uLightDir), 0.0);
  vColor = c + uLightColor * pow(sun, 12.0) * 0.18;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFs = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The scaled scene stretched over the screen: one triangle covering it, sampling
// the scene's texture with bilinear filtering.
inline constexpr const char* kStretchVs = R"(#version 300 es
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
inline constexpr const char* kStretchFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

// The map kept as an image (colour and depth) over a view wider than the screen's,
// from the same eye: each pixel's ray lands in the image through a homography (uH,
// per vertex, exact since the full-screen triangle interpolates linearly), and the
// image's depth along that ray is rescaled to this view's (h.z is the ray's depth in
// the image per unit of depth in this view). Colour is filtered, depth is not.
inline constexpr const char* kKeptVs = R"(#version 300 es
uniform mat3 uH;
out highp vec3 vH;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
  vH = uH * vec3(p, 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";
inline constexpr const char* kKeptFs = R"(#version 300 es
precision highp float;
uniform mediump sampler2D uColor;
uniform highp sampler2D uDepth;
uniform float uK;  // the window depth a point at infinity would have
in highp vec3 vH;
out mediump vec4 fragColor;
void main() {
  vec2 uv = vH.xy / vH.z * 0.5 + 0.5;
  float d = texture(uDepth, uv).r;
  gl_FragDepth = d >= 1.0 ? 1.0 : uK - (uK - d) * vH.z;
  fragColor = vec4(texture(uColor, uv).rgb, 1.0);
}
)";

inline constexpr const char* kSpriteVs = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aKind;  // shape (unused: one program per shape), additive
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
flat out vec2 vKind;
void main() {
  vUv = aUv;
  vColor = aColor;
  vKind = aKind;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Premultiplied output so additive and covering sprites share one blend state. One
// program per shape (software GL runs every branch of a program for every pixel).
#define HOLDOUT_SPRITE_FS(DECLARE, SHAPE)                   \
  "#version 300 es\n"                                       \
  "precision mediump float;\n"                              \
  "in vec2 vUv;\n"                                          \
  "in vec4 vColor;\n"                                       \
  "flat in vec2 vKind;\n" DECLARE                           \
  "out vec4 fragColor;\n"                                   \
  "void main() {\n"                                         \
  "  vec3 rgb = vColor.rgb;\n"                              \
  "  float a = 1.0;\n" SHAPE                                \
  "  a *= vColor.a;\n"                                      \
  "  fragColor = vec4(rgb * a, vKind.y > 0.5 ? 0.0 : a);\n" \
  "}\n"
// A round blob (smoke, fire, sparks, explosions).
inline constexpr const char* kSpriteSoftFs =
    HOLDOUT_SPRITE_FS("",
                      "  a = 1.0 - smoothstep(0.0, 1.0, length(vUv * 2.0 - 1.0));\n"
                      "  a *= a;\n");
// A bright core with rays.
inline constexpr const char* kSpriteFlashFs =
    HOLDOUT_SPRITE_FS("",
                      "  vec2 p = vUv * 2.0 - 1.0;\n"
                      "  float r = length(p);\n"
                      "  float core = 1.0 - smoothstep(0.0, 0.45, r);\n"
                      "  float rays = max(1.0 - abs(p.x) * 8.0, 0.0) + max(1.0 - abs(p.y) * 8.0, 0.0);\n"
                      "  a = clamp(core + rays * (1.0 - r), 0.0, 1.0);\n");
inline constexpr const char* kSpriteSolidFs = HOLDOUT_SPRITE_FS("", "");
inline constexpr const char* kSpriteTexturedFs = HOLDOUT_SPRITE_FS("uniform sampler2D uTexture;\n",
                                                                   "  vec4 t = texture(uTexture, vUv);\n"
                                                                   "  rgb *= t.rgb;\n"
                                                                   "  a = t.a;\n");
#undef HOLDOUT_SPRITE_FS

inline constexpr const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Distance-field glyphs. The distance's channel, the outline and the field's scale
// come per vertex (text of every size and style shares one draw); what can be
// worked out per vertex is, since the glyph path is most of the UI's fill.
inline constexpr const char* kUiFieldVs = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutlineColor;
layout(location = 4) in vec4 aMode;  // channel (1 alpha, 2 red), outline pixels, field edge, field spread pixels
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vOutlineColor;
flat out vec4 vField;    // field units per pixel (0: measure), edge, outline pixels, no outline
flat out vec4 vChannel;  // which texel channel holds the distance
void main() {
  vUv = aUv;
  vColor = aColor;
  bool outlined = aMode.y > 0.0;
  vOutlineColor = outlined ? vec4(aOutlineColor.rgb, aOutlineColor.a * aColor.a) : vec4(aColor.rgb, 0.0);
  float perPixel = aMode.w > 0.0 && aMode.z > 0.0 ? aMode.w / aMode.z : 0.0;
  vField = vec4(perPixel, aMode.z, max(aMode.y, 0.0), outlined ? 0.0 : 1.0);
  vChannel = aMode.x > 1.5 ? vec4(1.0, 0.0, 0.0, 0.0) : vec4(0.0, 0.0, 0.0, 1.0);
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Two variants: fields whose reach is known, and fields measured with derivatives
// (software GL pays for a derivative even on a branch not taken).
#define HOLDOUT_UI_FIELD_FS(PIXELS_PER_UNIT)                                 \
  "#version 300 es\n"                                                        \
  "precision mediump float;\n"                                               \
  "in vec2 vUv;\n"                                                           \
  "in vec4 vColor;\n"                                                        \
  "flat in vec4 vOutlineColor;\n"                                            \
  "flat in vec4 vField;\n"                                                   \
  "flat in vec4 vChannel;\n"                                                 \
  "uniform sampler2D uTexture;\n"                                            \
  "out vec4 fragColor;\n"                                                    \
  "void main() {\n"                                                          \
  "  float d = dot(texture(uTexture, vUv), vChannel);\n"                     \
  "  float s = " PIXELS_PER_UNIT                                             \
  ";\n"                                                                      \
  "  float fill = clamp((d - vField.y) * s + 0.5, 0.0, 1.0);\n"              \
  "  float outer = max(vField.y - vField.z / s, 0.02);\n"                    \
  "  float shape = max(clamp((d - outer) * s + 0.5, 0.0, 1.0), vField.w);\n" \
  "  vec4 c = mix(vOutlineColor, vColor, fill);\n"                           \
  "  fragColor = vec4(c.rgb, c.a * shape);\n"                                \
  "}\n"
inline constexpr const char* kUiFieldFs = HOLDOUT_UI_FIELD_FS("vField.x");
inline constexpr const char* kUiFieldMeasuredFs = HOLDOUT_UI_FIELD_FS("1.0 / max(fwidth(d), 1e-4)");
#undef HOLDOUT_UI_FIELD_FS

// Plain-white images: no texture fetch at all.
inline constexpr const char* kUiFlatFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Sprites may come from the UI atlas, whose texels a half-float coordinate cannot
// tell apart: the coordinate is highp.
inline constexpr const char* kUiSpriteFs = R"(#version 300 es
precision mediump float;
in highp vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// Coverage glyphs (no distance field); the outline is given in screen pixels and
// found by sampling around the pixel, so it keeps its width at any size.
inline constexpr const char* kUiTextFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uAlphaChannel;  // 1: glyph data in alpha, 0: in red
uniform vec4 uOutlineColor;
uniform float uOutline;       // pixels
out vec4 fragColor;
float Sample(vec2 uv) {
  vec4 t = texture(uTexture, uv);
  return mix(t.r, t.a, uAlphaChannel);
}
void main() {
  float fill = Sample(vUv);
  if (uOutline <= 0.0) {
    fragColor = vec4(vColor.rgb, vColor.a * fill);
    return;
  }
  vec2 o = fwidth(vUv) * uOutline;
  float shape = max(fill, max(max(Sample(vUv + vec2(o.x, 0.0)), Sample(vUv - vec2(o.x, 0.0))),
                              max(Sample(vUv + vec2(0.0, o.y)), Sample(vUv - vec2(0.0, o.y)))));
  shape = max(shape, max(max(Sample(vUv + o * 0.7), Sample(vUv - o * 0.7)),
                         max(Sample(vUv + vec2(o.x, -o.y) * 0.7), Sample(vUv + vec2(-o.x, o.y) * 0.7))));
  vec4 outline = vec4(uOutlineColor.rgb, uOutlineColor.a * vColor.a);
  vec4 c = mix(outline, vColor, fill);
  fragColor = vec4(c.rgb, c.a * shape);
}
)";

inline constexpr const char* kUiHoleFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec2 uHoleCenter;
uniform float uHoleRadius;
uniform float uHoleSoftness;
out vec4 fragColor;
void main() {
  vec4 c = texture(uTexture, vUv) * vColor;
  float d = distance(gl_FragCoord.xy, uHoleCenter);
  c.a *= smoothstep(uHoleRadius - uHoleSoftness, uHoleRadius + uHoleSoftness, d);
  fragColor = c;
}
)";

}  // namespace engine::shaders
