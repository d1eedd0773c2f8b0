#include "engine/render/gles/primitive_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <glm/geometric.hpp>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

void Tri(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  glm::vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (len < 1e-9f) return;  // degenerate (sphere poles)
  n /= len;
  out.push_back({a, n});
  out.push_back({b, n});
  out.push_back({c, n});
}

// a, b, c, d counter-clockwise seen from outside (in the cross-product sense).
void Quad(std::vector<MeshVertex>& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  Tri(out, a, b, c);
  Tri(out, a, c, d);
}

void Box(std::vector<MeshVertex>& out) {
  const float h = 0.5f;
  const glm::vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                          {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  Quad(out, p[0], p[3], p[2], p[1]);  // -Z
  Quad(out, p[4], p[5], p[6], p[7]);  // +Z
  Quad(out, p[0], p[4], p[7], p[3]);  // -X
  Quad(out, p[1], p[2], p[6], p[5]);  // +X
  Quad(out, p[3], p[7], p[6], p[2]);  // +Y
  Quad(out, p[0], p[1], p[5], p[4]);  // -Y
}

// A surface of revolution around Y from a profile of (radius, y) points, bottom to top.
void Lathe(std::vector<MeshVertex>& out, const std::vector<glm::vec2>& profile, int segments, bool capEnds) {
  auto at = [&](int seg, const glm::vec2& rp) {
    const float a = 2 * kPi * float(seg % segments) / float(segments);
    return glm::vec3(rp.x * std::cos(a), rp.y, rp.x * std::sin(a));
  };
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    for (int s = 0; s < segments; ++s) {
      const glm::vec3 a = at(s, profile[i]), b = at(s + 1, profile[i]);
      const glm::vec3 c = at(s + 1, profile[i + 1]), d = at(s, profile[i + 1]);
      Quad(out, a, d, c, b);
    }
  }
  if (!capEnds) return;
  const glm::vec2 bottom = profile.front(), top = profile.back();
  for (int s = 0; s < segments; ++s) {
    Tri(out, {0, bottom.y, 0}, at(s, bottom), at(s + 1, bottom));
    Tri(out, {0, top.y, 0}, at(s + 1, top), at(s, top));
  }
}

void Sphere(std::vector<MeshVertex>& out, float radius, float yOffset, int rings, int segments, float fromT, float toT,
            std::vector<glm::vec2>* profileOut) {
  std::vector<glm::vec2> profile;
  for (int r = 0; r <= rings; ++r) {
    const float t = fromT + (toT - fromT) * float(r) / float(rings);  // -1 bottom pole .. 1 top pole
    const float phi = t * kPi / 2;
    profile.push_back({radius * std::cos(phi), yOffset + radius * std::sin(phi)});
  }
  if (profileOut) {
    *profileOut = profile;
    return;
  }
  Lathe(out, profile, segments, false);
}

}  // namespace

std::vector<MeshVertex> BuildPrimitive(PrimitiveKind kind, int detail) {
  std::vector<MeshVertex> out;
  // Low-poly on purpose: the art is faceted, and every vertex costs on a software GPU.
  // Per detail level (full, coarse, minimal): sides of spheres and cylinders, rings
  // of spheres and of each end of a capsule, sides of capsules.
  static constexpr int kSides[kDetailLevels] = {8, 6, 5}, kSphereRings[kDetailLevels] = {5, 4, 3},
                       kCapRings[kDetailLevels] = {2, 1, 1}, kCapsuleSides[kDetailLevels] = {6, 6, 5};
  const int d = std::clamp(detail, 0, kDetailLevels - 1);
  switch (kind) {
    case PrimitiveKind::Box: Box(out); break;
    case PrimitiveKind::Sphere: Sphere(out, 0.5f, 0, kSphereRings[d], kSides[d], -1, 1, nullptr); break;
    case PrimitiveKind::Cylinder: Lathe(out, {{0.5f, -1.f}, {0.5f, 1.f}}, kSides[d], true); break;
    case PrimitiveKind::Capsule: {
      std::vector<glm::vec2> lower, upper;
      Sphere(out, 0.5f, -0.5f, kCapRings[d], kSides[d], -1, 0, &lower);
      Sphere(out, 0.5f, 0.5f, kCapRings[d], kSides[d], 0, 1, &upper);
      lower.insert(lower.end(), upper.begin(), upper.end());
      // Limbs are most of a crowd's vertices: six sides are enough for them.
      Lathe(out, lower, kCapsuleSides[d], false);
      break;
    }
    case PrimitiveKind::Plane:
      // One quad: fog is worked out per pixel and light per face, so nothing is
      // gained by subdividing it.
      Quad(out, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
      break;
    case PrimitiveKind::Quad: Quad(out, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}); break;
  }
  return out;
}

IndexedMesh WeldPrimitive(PrimitiveKind kind, int detail) {
  IndexedMesh out;
  std::map<std::tuple<float, float, float>, std::uint16_t> seen;
  std::vector<bool> provokes;  // already the last corner of some triangle
  const std::vector<MeshVertex> corners = BuildPrimitive(kind, detail);
  for (size_t i = 0; i + 2 < corners.size(); i += 3) {
    std::uint16_t tri[3];
    for (int k = 0; k < 3; ++k) {
      const glm::vec3 p = corners[i + size_t(k)].position;
      // Round away float noise so the seam of a lathe and its poles meet themselves.
      const auto key = std::make_tuple(std::round(p.x * 1e5f), std::round(p.y * 1e5f), std::round(p.z * 1e5f));
      auto [it, added] = seen.emplace(key, std::uint16_t(out.positions.size()));
      if (added) {
        out.positions.push_back(p);
        out.normals.push_back(glm::vec3(0.f));
        provokes.push_back(false);
      }
      tri[k] = it->second;
    }
    // Slivers at the poles collapse to a point or a line once their corners meet.
    if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2]) continue;
    const glm::vec3 n = corners[i].normal;
    // A corner that already ends triangles facing this way, else a free one, else a
    // copy of the first corner; rotating keeps the winding.
    int pick = -1;
    for (int k = 0; k < 3 && pick < 0; ++k)
      if (provokes[tri[k]] && glm::dot(out.normals[tri[k]], n) > 0.9999f) pick = k;
    for (int k = 0; k < 3 && pick < 0; ++k)
      if (!provokes[tri[k]]) pick = k;
    if (pick < 0) {
      out.positions.push_back(out.positions[tri[2]]);
      out.normals.push_back(glm::vec3(0.f));
      provokes.push_back(false);
      tri[2] = std::uint16_t(out.positions.size() - 1);
      pick = 2;
    }
    provokes[tri[pick]] = true;
    out.normals[tri[pick]] = n;
    const std::uint16_t rotated[3] = {tri[(pick + 1) % 3], tri[(pick + 2) % 3], tri[pick]};
    out.indices.insert(out.indices.end(), rotated, rotated + 3);
  }
  return out;
}

}  // namespace engine
