/*
 * Builds a tree of game objects from a JSON template in two phases. Builder::Build walks the nodes
 * recursively, creating objects, expanding nested templates in place and queueing components;
 * Finish configures the queued components and then binds them, once the whole tree stands.
 * InstantiateImpl wraps both phases in one creation batch of the world and discards the tree if
 * the object limit was hit. The queue points into the templates' JSON, so those templates must
 * stay alive until Finish returns.
 */
#include "engine/resources/instantiate.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/binder.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"

namespace engine {
namespace {

// Child levels and template references both count toward this. The root is at depth 0, so depth 32
// is still built and 33 is refused.
constexpr int kMaxDepth = 32;
// More objects than any screen or scene holds: a template that fans out into itself
// through others would otherwise build until memory runs out.
constexpr size_t kMaxObjects = 50000;

// A component waiting for Finish. The settings pointer owns nothing and refers to the component's
// entry in its template's JSON.
struct Pending {
  Ref<Component> component;
  const nlohmann::json* settings;
};

class Builder {
 public:
  Builder(World& world, Resources& res) : world_(world), res_(res) {}

  // `layer` is the one the node takes unless it names its own (its template parent's).
  GameObject* Build(const nlohmann::json& node, GameObject* parent, int depth, const std::string& from, int layer) {
    if (depth > kMaxDepth) {
      Log::Error("template \"" + from + "\" nests too deeply (a template that includes itself?)");
      return nullptr;
    }
    if (!node.is_object()) {
      Log::Error("template \"" + from + "\" has a child that is not an object");
      return nullptr;
    }
    // Once the limit is hit, the remaining nodes return here at once, so the recursion unwinds
    // without creating more or repeating the error.
    if (tooMany_) return nullptr;
    layer = LayerOf(node, layer, from);
    if (auto ref = node.find("template"); ref != node.end()) {
      if (!ref->is_string()) {
        Log::Error("template \"" + from + "\": \"template\" must be a resource path");
        return nullptr;
      }
      const std::string path = ref->get<std::string>();
      // With a template A that includes B, the chain is A, B while B is expanded, so a reference
      // back to A is refused. Only open expansions count: two siblings may include the same
      // template.
      if (std::find(chain_.begin(), chain_.end(), path) != chain_.end()) {
        Log::Error("template \"" + from + "\" includes \"" + path + "\", which includes it: not expanded");
        return nullptr;
      }
      auto nested = res_.LoadTemplate(path);
      if (!nested) return nullptr;
      // Queued components point into this template's JSON after the local pointer is gone, so the
      // builder holds a reference of its own.
      keep_.push_back(nested);
      chain_.push_back(path);
      // A layer given next to "template" is the one the nested copy's objects take
      // unless they name their own.
      GameObject* obj = Build(nested->root, parent, depth + 1, nested->path, layer);
      // Popped before the null check, so that a failed expansion does not leave its path behind
      // and block later siblings from using it.
      chain_.pop_back();
      if (!obj) return nullptr;
      // Applied after the nested copy is built, so values given beside "template" win over the
      // template's own, and children listed here are added to those it already has.
      ApplyOverrides(*obj, node, depth, from);
      return obj;
    }
    // Only nodes that create an object are counted; a node that refers to a template adds nothing
    // itself. Object 50000 is still built, the next one sets the flag.
    if (++created_ > kMaxObjects) {
      Log::Error("template \"" + from + "\" makes more than " + std::to_string(kMaxObjects) + " objects: not built");
      tooMany_ = true;
      return nullptr;
    }
    GameObject* obj = world_.CreateObject(json::String(node, "name", "GameObject"), parent);
    obj->SetLayer(layer);
    // This also builds the node's children, so their components enter the queue before this
    // object's and are configured and bound first.
    ApplyOverrides(*obj, node, depth, from);
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
      for (const auto& c : *comps) {
        const std::string type = json::String(c, "type");
        Component* comp = type.empty() ? nullptr : obj->AddComponentByName(type);
        if (!comp) {
          Log::Error("template \"" + from + "\": object \"" + obj->name() + "\" skips component \"" + type + "\"");
          continue;
        }
        comp->SetEnabled(json::Bool(c, "enabled", true));
        pending_.push_back({Ref<Component>(comp), &c});
      }
    }
    return obj;
  }

  // The template at the top, so that it counts as on the chain of references.
  void Begin(const std::string& path) { chain_.push_back(path); }
  bool tooMany() const { return tooMany_; }

  // Two passes, so that a component being bound finds the others already configured. The Ref is
  // looked up again in each pass, and a component that no longer resolves is skipped.
  void Finish(GameObject* root) {
    for (const Pending& p : pending_)
      if (Component* c = p.component.get()) c->Configure(*p.settings);
    for (const Pending& p : pending_)
      if (Component* c = p.component.get()) {
        const nlohmann::json* redirects = nullptr;
        if (auto it = p.settings->find("bind"); it != p.settings->end()) redirects = &*it;
        Binder binder(c->gameObject(), root, redirects);
        c->Bind(binder);
      }
  }

 private:
  // A layer by name or slot number; an unknown one is reported and the inherited kept.
  static int LayerOf(const nlohmann::json& node, int inherited, const std::string& from) {
    auto it = node.find("layer");
    if (it == node.end()) return inherited;
    int layer = -1;
    if (it->is_string()) {
      layer = Layers::FromName(it->get<std::string>());
    } else if (it->is_number_integer()) {
      // Read at full width and checked before narrowing; a huge number could otherwise wrap into a
      // valid slot. Out of range leaves -1, which is reported below.
      const auto n = it->get<long long>();
      if (n >= 0 && n < kLayerCount) layer = static_cast<int>(n);
    }
    if (layer < 0) {
      Log::Error("template \"" + from + "\": layer " + it->dump() +
                 " is not a defined layer; the inherited one is kept");
      return inherited;
    }
    return layer;
  }

  // Keys that are absent leave the object as it is. "rect" comes after "transform", so its
  // rotation and scale win where both give them. A child that fails to build is dropped and its
  // siblings go on.
  void ApplyOverrides(GameObject& obj, const nlohmann::json& node, int depth, const std::string& from) {
    if (auto n = node.find("name"); n != node.end() && n->is_string()) obj.SetName(n->get<std::string>());
    if (auto a = node.find("active"); a != node.end() && a->is_boolean()) obj.SetActive(a->get<bool>());
    if (auto t = node.find("transform"); t != node.end()) ApplyTransformSettings(obj, *t);
    if (auto r = node.find("rect"); r != node.end()) ApplyRectSettings(obj, *r);
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
      for (const auto& k : *kids) Build(k, &obj, depth + 1, from, obj.layer());
  }

  World& world_;
  Resources& res_;
  std::vector<Pending> pending_;
  std::vector<std::shared_ptr<const Template>> keep_;  // settings point into these
  std::vector<std::string> chain_;                     // templates being expanded, outermost first
  size_t created_ = 0;
  bool tooMany_ = false;
};

// Null `pos` or `rot` keeps the placement the template gave. Returns null without a current world
// or when the root could not be built.
GameObject* InstantiateImpl(const Template& tmpl, GameObject* parent, const vec3* pos, const quat* rot) {
  World* world = World::Current();
  if (!world) return nullptr;
  world->BeginCreationBatch();
  Builder b(*world, world->resources());
  b.Begin(tmpl.path);
  GameObject* root = b.Build(tmpl.root, parent, 0, tmpl.path, kDefaultLayer);
  // Unlike a bad child, which is only left out, hitting the object limit discards everything, so
  // no half-built tree reaches the caller.
  if (root && b.tooMany()) {
    world->DestroyImmediate(root);
    root = nullptr;
  }
  if (root) {
    // Name and placement are set before Finish, so components see the final ones when they are
    // configured and bound.
    root->SetName(tmpl.name + "(Clone)");
    if (pos) root->transform().SetPosition(*pos);
    if (rot) root->transform().SetRotation(*rot);
    b.Finish(root);
  }
  // Reached on failure too, with a null root, so the batch begun above is closed either way.
  world->EndCreationBatch(root);
  return root;
}

}  // namespace

// The current value is the fallback for each key, so a partial override such as "position" alone
// leaves rotation and scale unchanged.
void ApplyTransformSettings(GameObject& obj, const nlohmann::json& t) {
  Transform& tr = obj.transform();
  tr.localPosition = json::Vec3(t, "position", tr.localPosition);
  tr.localEulerAngles = json::Vec3(t, "rotation", tr.localEulerAngles);
  tr.localScale = json::Vec3(t, "scale", tr.localScale);
}

void ApplyRectSettings(GameObject& obj, const nlohmann::json& r) {
  RectTransform& rt = obj.AddRectTransform();
  rt.anchorMin = json::Vec2(r, "anchorMin", rt.anchorMin);
  rt.anchorMax = json::Vec2(r, "anchorMax", rt.anchorMax);
  rt.pivot = json::Vec2(r, "pivot", rt.pivot);
  rt.anchoredPosition = json::Vec2(r, "anchoredPosition", rt.anchoredPosition);
  rt.sizeDelta = json::Vec2(r, "sizeDelta", rt.sizeDelta);
  Transform& tr = obj.transform();
  tr.localEulerAngles = json::Vec3(r, "rotation", tr.localEulerAngles);
  tr.localScale = json::Vec3(r, "scale", tr.localScale);
  rt.MarkDirty();
}

GameObject* Instantiate(const Template& tmpl, GameObject* parent) {
  return InstantiateImpl(tmpl, parent, nullptr, nullptr);
}

GameObject* Instantiate(const Template& tmpl, const vec3& position, const quat& rotation) {
  return InstantiateImpl(tmpl, nullptr, &position, &rotation);
}

// The local `t` holds the template for the whole call, which the queued settings rely on. Null
// when there is no current Resources or the template does not load.
GameObject* Instantiate(std::string_view resourcePath, GameObject* parent) {
  Resources* res = Resources::Current();
  auto t = res ? res->LoadTemplate(resourcePath) : nullptr;
  return t ? Instantiate(*t, parent) : nullptr;
}

}  // namespace engine
