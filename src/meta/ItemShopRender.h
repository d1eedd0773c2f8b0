#pragma once
// One offer of the item shop, a row inside the shop's template that says what it
// sells: the item (210100 grenade, 210200 molotov, 210300 landmine), how many one
// purchase gives and the price in diamonds. A tap on the row buys it.
//
// Template settings: "itemID", "quantity", "price".
#include "engine/core/component.h"

namespace holdout {

class ItemShopRender final : public engine::Component {
 public:
  int itemID = 0;
  int quantity = 0;
  int price = 0;

  void Configure(const nlohmann::json& settings) override;
  // Binds the row's tap to Buy.
  void Awake() override;
  // Takes the price in diamonds for the items, or says "Not Enough Diamond".
  void Buy();
};

}  // namespace holdout
