#include "ui/Label.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_util.h"
#include "engine/resources/resources.h"

namespace holdout {

void Label::Configure(const nlohmann::json& settings) {
  style_ = engine::json::String(settings, "style");
  if (!style_.empty()) {
    // The table is a JSON resource like a template, so it is parsed once per World.
    engine::Resources* res = engine::Resources::Current();
    auto table = res ? res->LoadTemplate(kStyleTable) : nullptr;
    const nlohmann::json* entry = nullptr;
    if (table && table->root.is_object())
      if (auto it = table->root.find(style_); it != table->root.end() && it->is_object()) entry = &*it;
    if (entry)
      Text::Configure(*entry);
    else
      engine::Log::Warn("text style \"" + style_ + "\" is not in " + kStyleTable);
  }
  Text::Configure(settings);
}

}  // namespace holdout
