#pragma once
// Instantiating templates. The copy's root is named "<template name>(Clone)"; its
// components get their settings, then their fields bound by name, then Awake and
// OnEnable (if the copy is active). Nested references ("template": path) are
// expanded at instantiation, to a depth of 32. A template that cannot be loaded
// instantiates nothing and returns nullptr (reported in the log).
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/resources/resources.h"

namespace engine {

GameObject* Instantiate(const Template& tmpl, GameObject* parent = nullptr);
GameObject* Instantiate(const Template& tmpl, const vec3& position, const quat& rotation);
GameObject* Instantiate(std::string_view resourcePath, GameObject* parent = nullptr);

// Reads a transform ("position", "rotation", "scale") or rect ("anchorMin", ...)
// block onto an object; shared with code that builds objects by hand.
void ApplyTransformSettings(GameObject& obj, const nlohmann::json& transform);
void ApplyRectSettings(GameObject& obj, const nlohmann::json& rect);

}  // namespace engine
