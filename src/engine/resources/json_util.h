#pragma once
// Small readers for component settings in templates: missing keys give the
// default, malformed values give the default and a logged warning.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace engine::json {

vec2 Vec2(const nlohmann::json& j, std::string_view key, vec2 def);
vec3 Vec3(const nlohmann::json& j, std::string_view key, vec3 def);
// [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
vec4 Color(const nlohmann::json& j, std::string_view key, vec4 def);
bool ParseColor(const nlohmann::json& value, vec4* out);
float Float(const nlohmann::json& j, std::string_view key, float def);
int Int(const nlohmann::json& j, std::string_view key, int def);
bool Bool(const nlohmann::json& j, std::string_view key, bool def);
std::string String(const nlohmann::json& j, std::string_view key, std::string def = {});

}  // namespace engine::json
