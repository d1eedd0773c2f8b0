#include "meta/ItemShopRender.h"

#include <nlohmann/json.hpp>

#include "engine/resources/json_util.h"

namespace holdout {

void ItemShopRender::Configure(const nlohmann::json& settings) {
  itemID = engine::json::Int(settings, "itemID", itemID);
  quantity = engine::json::Int(settings, "quantity", quantity);
  price = engine::json::Int(settings, "price", price);
}

}  // namespace holdout
