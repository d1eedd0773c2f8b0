#pragma once
// Space conventions shared by every engine module: left-handed, Y up, +Z forward,
// +X right, angles in degrees. Euler rotation applies Z, then X, then Y
// (R = Ry * Rx * Rz): positive X pitches the forward axis down, positive Y turns
// it right (clockwise seen from above).
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

using glm::mat3;
using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// Rotation matrix for Euler angles (degrees) in the engine's Z-X-Y order.
mat3 EulerToMatrix(const vec3& eulerDegrees);
quat EulerToQuat(const vec3& eulerDegrees);
// Inverse of EulerToMatrix; angles in (-180, 180], X in [-90, 90].
vec3 MatrixToEuler(const mat3& rotation);
vec3 QuatToEuler(const quat& rotation);

struct Ray {
  vec3 origin{0.f};
  vec3 direction{0.f, 0.f, 1.f};  // unit length
  vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y = bottom-left corner
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
