/*
 * Reads a description of a screen state from the template settings and applies it once at Start.
 * Configure turns the JSON into plain lists, and Start works through them in a fixed order: rows,
 * activate, deactivate, place, video. A name that is not found is logged and skipped, so the rest
 * of the pose still applies.
 */
#include "ui/ViewPose.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/json_util.h"
#include "platform/DesktopHost.h"
#include "platform/DesktopVideo.h"

namespace holdout {
namespace {

// A missing key or a value that is not an array gives an empty list, and elements that are not
// strings are skipped: ["a", 3, "b"] gives a and b.
std::vector<std::string> Names(const nlohmann::json& s, const char* key) {
  std::vector<std::string> out;
  if (auto it = s.find(key); it != s.end() && it->is_array())
    for (const auto& v : *it)
      if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace

void ViewPose::Configure(const nlohmann::json& s) {
  activate = Names(s, "activate");
  deactivate = Names(s, "deactivate");
  // Cleared so that configuring again replaces the rows instead of adding to them.
  rows.clear();
  if (auto it = s.find("rows"); it != s.end() && it->is_array())
    for (const auto& r : *it)
      rows.push_back(
          {engine::json::String(r, "template"), engine::json::String(r, "under"), engine::json::Int(r, "count", 1)});
  playVideo = engine::json::Bool(s, "playVideo", false);
  place.clear();
  if (auto it = s.find("place"); it != s.end() && it->is_array())
    for (const auto& p : *it) {
      // An empty optional means the setting was not given and Start leaves that part alone,
      // whereas an explicit [0, 0, 0] is applied.
      Place entry{engine::json::String(p, "name"), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
      if (p.contains("anchoredPosition")) entry.anchoredPosition = engine::json::Vec2(p, "anchoredPosition", {});
      if (p.contains("scale")) entry.scale = engine::json::Vec3(p, "scale", engine::vec3(1.f));
      if (p.contains("position")) entry.position = engine::json::Vec3(p, "position", {});
      if (p.contains("rotation")) entry.rotation = engine::json::Vec3(p, "rotation", {});
      place.push_back(entry);
    }
}

void ViewPose::Start() {
  engine::GameObject* self = gameObject();
  auto find = [self](const std::string& name) {
    engine::GameObject* o = self->FindInDescendants(name);
    if (!o) engine::Log::Warn("ViewPose: nothing named " + name);
    return o;
  };
  // Rows come first so that the later lists can name objects inside them. A count of zero or less
  // adds none.
  for (const auto& r : rows)
    if (engine::GameObject* parent = find(r.under))
      for (int i = 0; i < r.count; ++i) engine::Instantiate(r.templatePath, parent);
  for (const auto& n : activate)
    if (engine::GameObject* o = find(n)) o->SetActive(true);
  // Runs after the activations, so a name in both lists ends up inactive.
  for (const auto& n : deactivate)
    if (engine::GameObject* o = find(n)) o->SetActive(false);
  for (const auto& p : place)
    if (engine::GameObject* o = find(p.name)) {
      if (p.anchoredPosition) o->AddRectTransform().SetAnchoredPosition(*p.anchoredPosition);
      if (p.scale) o->transform().localScale = *p.scale;
      if (p.position) o->transform().localPosition = *p.position;
      if (p.rotation) o->transform().localEulerAngles = *p.rotation;
      // Scale and rotation are written straight into the transform's fields, so a rect transform
      // has to be told of the change. Objects without one skip this.
      if ((p.scale || p.rotation) && o->rectTransform()) o->rectTransform()->MarkDirty();
    }
  if (playVideo)
    if (DesktopVideo* video = DesktopVideo::Ensure()) video->Play(std::string(DesktopHost::kReceiver));
}

}  // namespace holdout
