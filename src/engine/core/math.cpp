/*
 * Converts between Euler angles in degrees, rotation matrices and quaternions. The quaternion
 * forms go through the matrix ones, so a change to the terms in EulerToMatrix must be matched in
 * MatrixToEuler.
 */
#include "engine/core/math.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

mat3 EulerToMatrix(const vec3& e) {
  const vec3 r = glm::radians(e);
  const float cx = std::cos(r.x), sx = std::sin(r.x);
  const float cy = std::cos(r.y), sy = std::sin(r.y);
  const float cz = std::cos(r.z), sz = std::sin(r.z);
  // Ry * Rx * Rz written out; glm is column-major, so m[col][row].
  mat3 m;
  m[0][0] = cy * cz + sy * sx * sz;
  m[1][0] = -cy * sz + sy * sx * cz;
  m[2][0] = sy * cx;
  m[0][1] = cx * sz;
  m[1][1] = cx * cz;
  m[2][1] = -sx;
  m[0][2] = -sy * cz + cy * sx * sz;
  m[1][2] = sy * sz + cy * sx * cz;
  m[2][2] = cy * cx;
  return m;
}

quat EulerToQuat(const vec3& e) { return glm::normalize(glm::quat_cast(EulerToMatrix(e))); }

vec3 MatrixToEuler(const mat3& m) {
  // Rounding can push the sine just past 1, where asin would give NaN.
  const float s = glm::clamp(-m[2][1], -1.f, 1.f);
  float x = std::asin(s), y, z;
  if (std::abs(s) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    // With X at 90 only yaw minus roll shows in the matrix: Y 50, Z 20 comes back as Y 30, Z 0.
    z = 0.f;
  }
  return glm::degrees(vec3(x, y, z));
}

vec3 QuatToEuler(const quat& q) { return MatrixToEuler(glm::mat3_cast(q)); }

}  // namespace engine
