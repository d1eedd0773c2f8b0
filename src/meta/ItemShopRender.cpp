/*
 * Sells one shop offer for diamonds when its row is tapped. Buy checks the wallet, adds the items,
 * takes the price, reports the purchase and refreshes the HUD through ItemShopView before saving.
 * Configure supplies the offer and Awake binds the tap.
 */
#include "meta/ItemShopRender.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/resources/json_util.h"
#include "engine/ui/pointer_listener.h"
#include "meta/ItemShopView.h"
#include "ui/HintView.h"

namespace holdout {
namespace {

struct ShopItem {
  ECombatItemType type;
  const char* hintName;
};

std::optional<ShopItem> ItemOf(int itemID) {
  switch (itemID) {
    case 210100: return ShopItem{ECombatItemType::Grenade, " Grenade"};
    case 210200: return ShopItem{ECombatItemType::Molotov, " Molotov"};
    case 210300: return ShopItem{ECombatItemType::Landmine, " LandMine"};
    default: return std::nullopt;
  }
}

void Hint(const std::string& text) {
  if (HintView* hint = HintView::Instance()) hint->ToShow(text);
}

void RefreshHud() {
  if (ItemShopView* shop = ItemShopView::Instance()) shop->RefreshHud();
}

}  // namespace

void ItemShopRender::Configure(const nlohmann::json& settings) {
  itemID = engine::json::Int(settings, "itemID", itemID);
  quantity = engine::json::Int(settings, "quantity", quantity);
  price = engine::json::Int(settings, "price", price);
}

void ItemShopRender::Awake() {
  engine::ui::PointerListener::Get(gameObject())->onClick =
      [ref = engine::Ref<ItemShopRender>(this)](engine::ui::PointerEventData&) {
        if (ItemShopRender* row = ref.get()) row->Buy();
      };
}

void ItemShopRender::Buy() {
  // A wallet equal to the price is enough.
  if (GameDataManager::Diamond() < price) {
    Hint("Not Enough Diamond");
    return;
  }
  const std::optional<ShopItem> item = ItemOf(itemID);
  // An item id outside ItemOf's three leaves wallet and items as they are.
  if (!item) {
    RefreshHud();
    GameDataManager::SaveLocalData();
    return;
  }
  GameDataManager::AddCombatItem(item->type, quantity);
  GameDataManager::AddDiamond(-price);
  // hintName starts with a space, so 3 grenades read "Get 3 Grenade".
  Hint("Get " + std::to_string(quantity) + item->hintName);
  // Comes after the items are added, so the hook runs with the new count in place.
  RefreshHud();
  GameDataManager::SaveLocalData();
}

}  // namespace holdout
