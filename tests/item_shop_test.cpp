// The item shop on the started game: the home button toggles it, a tap on an offer
// buys it for diamonds or says it cannot, and opened over the battle it pauses the
// battle, refreshes the HUD's count after each purchase and resumes on closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "battle_fixture.h"
#include "data/GameDataManager.h"
#include "meta/ItemShopRender.h"
#include "meta/ItemShopView.h"
#include "started_game.h"
#include "ui/BattleView.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/IMetaScreens.h"

namespace {

using holdout::ECombatItemType;
using holdout::GameDataManager;
using holdout::ItemShopRender;
using holdout::ItemShopView;

// Fixture for the shop outside a battle. Its helpers turn an offer's item ID into what the game
// should then hold, say and save, so a test can check any offer without a table of its own.
class ItemShop : public holdout::testing::StartedGame {
 protected:
  // The base class comes first, since the view can only be looked up once the game has started.
  // The search passes true to take in inactive children as well, because the shop is still closed
  // here. A failed ASSERT in SetUp keeps the test body from running, so tests may index the six
  // offers freely.
  void SetUp() override {
    StartedGame::SetUp();
    shop = ItemShopView::Instance();
    ASSERT_NE(shop, nullptr);
    offers = shop->gameObject()->GetComponentsInChildren<ItemShopRender>(true);
    ASSERT_EQ(offers.size(), 6u);
  }
  // Item IDs go up in hundreds from 210100 and the enum's matching values start at 2: 210200 gives
  // 2 + 100 / 100 = 3. This holds for the three combat items only; another ID would be cast to a
  // value that means nothing.
  static int Held(int itemID) {
    const auto type = static_cast<ECombatItemType>(2 + (itemID - 210100) / 100);
    return GameDataManager::GetCombatItem(type)->count;
  }
  // The leading space is part of the text, so that "Get 3" and the name join up. An ID that is
  // neither grenade nor molotov falls through to the landmine's name.
  static std::string Name(int itemID) {
    return itemID == 210100 ? " Grenade" : itemID == 210200 ? " Molotov" : " LandMine";
  }
  // A hint that is not on screen reads as empty, so comparing with a message also proves that the
  // hint is showing.
  std::string Hint() {
    auto* hint = holdout::HintView::Instance();
    return Shown(hint) ? hint->txt_Des->text() : std::string();
  }

  ItemShopView* shop = nullptr;
  // Tests rely on the order found: index 1 is a molotov offer.
  std::vector<ItemShopRender*> offers;
};

TEST_F(ItemShop, TheHomeButtonOpensAndClosesTheShop) {
  EXPECT_FALSE(Shown(shop));
  Tap(Ui("HomeView/btn_ItemShop"));
  EXPECT_TRUE(shop->isOpen());
  EXPECT_TRUE(Shown(shop));
  EXPECT_TRUE(InFrontBelowWallet(shop->gameObject()));
  // Its dim covers the home screen, so the second press comes from the handler itself.
  engine::ui::PointerEventData e;
  holdout::HomeView::Instance()->OnClickItemShop(e);
  EXPECT_FALSE(shop->isOpen());
  EXPECT_FALSE(Shown(shop));
  Tap(Ui("HomeView/btn_ItemShop"));
  ASSERT_TRUE(shop->isOpen());
  Tap(shop->img_Close);
  EXPECT_FALSE(shop->isOpen());
  EXPECT_FALSE(Shown(shop));
}

// Each offer, tapped: one diamond short is refused untouched; the exact price buys.
TEST_F(ItemShop, AnOfferIsBoughtForItsPriceAndRefusedOneDiamondShort) {
  shop->ToShow();
  for (ItemShopRender* offer : offers) {
    SCOPED_TRACE(offer->gameObject()->name());
    // Read anew for each offer, so that what earlier offers in the loop added does not count.
    const int held = Held(offer->itemID);
    GameDataManager::gameSave.diamond = offer->price - 1;
    Tap(offer);
    EXPECT_EQ(Hint(), "Not Enough Diamond");
    EXPECT_EQ(Held(offer->itemID), held);
    EXPECT_EQ(GameDataManager::Diamond(), offer->price - 1);

    // The exact price is the lower limit of what buys, and it must leave exactly zero.
    GameDataManager::gameSave.diamond = offer->price;
    Tap(offer);
    EXPECT_EQ(Held(offer->itemID), held + offer->quantity);
    EXPECT_EQ(GameDataManager::Diamond(), 0);
    EXPECT_EQ(Hint(), "Get " + std::to_string(offer->quantity) + Name(offer->itemID));
    EXPECT_EQ(holdout::CurrencyView::Instance()->txt_Diamond->text(), "0") << "the wallet shows the spend at once";
    const auto file = SaveOnDisk();
    EXPECT_EQ(file["diamond"], 0);
    // The saved array is indexed by the same number as the enum in Held: 210300 is at position 4.
    const int position = 2 + (offer->itemID - 210100) / 100;
    EXPECT_EQ(file["combatItemConfigArray"][position]["count"], held + offer->quantity);
  }
}

// Sets its own price and calls Buy directly, with the shop never opened. Nine against ten also
// tells a comparison of numbers from one of texts, in which "9" would sort after "10".
TEST_F(ItemShop, NineDiamondsDoNotBuyAnOfferOfTen) {
  ItemShopRender* molotovs = offers[1];
  ASSERT_EQ(molotovs->itemID, 210200);
  molotovs->price = 10;
  GameDataManager::gameSave.diamond = 9;
  molotovs->Buy();
  EXPECT_EQ(Hint(), "Not Enough Diamond");
  EXPECT_EQ(GameDataManager::Diamond(), 9);
  EXPECT_EQ(Held(210200), 0);
  GameDataManager::gameSave.diamond = 10;
  molotovs->Buy();
  EXPECT_EQ(GameDataManager::Diamond(), 0);
  EXPECT_EQ(Held(210200), molotovs->quantity);
  EXPECT_EQ(Hint(), "Get " + std::to_string(molotovs->quantity) + " Molotov");
}

// An offer of something that is no combat item takes nothing and gives nothing.
TEST_F(ItemShop, AnOfferOfAnUnknownItemSellsNothing) {
  int refreshed = 0;
  // The counter is captured by reference and stands in for the HUD: it goes up once per refresh.
  shop->ToShowInBattle([&] { ++refreshed; });
  ItemShopRender* odd = offers[0];
  odd->itemID = 123456;
  GameDataManager::gameSave.diamond = 500;
  // Only the three real IDs are asked for. Held would turn 123456 into 2 - 866 = -864, which is no
  // item.
  const std::vector<int> held = {Held(210100), Held(210200), Held(210300)};
  odd->Buy();
  EXPECT_EQ(GameDataManager::Diamond(), 500);
  EXPECT_EQ((std::vector<int>{Held(210100), Held(210200), Held(210300)}), held);
  EXPECT_EQ(refreshed, 1) << "the HUD's count is refreshed all the same";
}

TEST_F(ItemShop, OverTheBattleEachPurchaseRefreshesTheHud) {
  int refreshed = 0;
  // Opened through the interface the battle uses, not through the view, so the passing on of the
  // callback is tested too.
  holdout::UIManager::MetaScreens()->ShowItemShopInBattle([&] { ++refreshed; });
  ASSERT_TRUE(shop->isOpen());
  GameDataManager::gameSave.diamond = 1000;
  Tap(offers[1]);
  EXPECT_EQ(refreshed, 1);
  Tap(offers[4]);
  EXPECT_EQ(refreshed, 2);
  GameDataManager::gameSave.diamond = 0;
  Tap(offers[1]);
  EXPECT_EQ(refreshed, 2) << "a refused purchase changes no count";
  // Showing the shop again without a callback must drop the one from the battle. The diamonds are
  // filled up once more so that a refusal is not what keeps the counter at 2.
  shop->ToHide();
  shop->ToShow();
  GameDataManager::gameSave.diamond = 1000;
  Tap(offers[1]);
  EXPECT_EQ(refreshed, 2) << "opened from home, the shop has no HUD to refresh";
}

// Through the executable with 100 diamonds in the save: one pack bought, one refused,
// and the file holds the purchase.
TEST(ItemShopEndToEnd, BuyingFromHomeWithDiamondsInTheSave) {
  namespace fs = std::filesystem;
  using holdout::testing::ReadWholeFile;
  using holdout::testing::RunGame;
  const fs::path dir = holdout::testing::MakeTempDir("shop_e2e");
  const fs::path data = dir / "data";
  // A short first run makes the game write a save of its own, which is then edited.
  ASSERT_EQ(RunGame({"--headless", "--data-dir", data.string(), "--frames", "3"}).exitCode, 0);
  // The ordered type keeps the keys in the order the game wrote them when the text is dumped
  // again.
  auto save = nlohmann::ordered_json::parse(ReadWholeFile(data / "GameSave.txt"));
  save["diamond"] = 100;
  const int grenades = save["combatItemConfigArray"][2]["count"];
  const int molotovs = save["combatItemConfigArray"][3]["count"];
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the game is started on the file.
  std::ofstream(data / "GameSave.txt", std::ios::trunc) << save.dump();

  const fs::path script = holdout::testing::FixturesDir() / "shop" / "buy.jsonl";
  const auto r = RunGame({"--headless", "--script", script.string(), "--data-dir", data.string(), "--screenshot-dir",
                          (dir / "out").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto file = nlohmann::json::parse(ReadWholeFile(data / "GameSave.txt"));
  // 100 - 70 = 30 diamonds paid for the three grenades; the refused pack took none.
  EXPECT_EQ(file["diamond"], 70);
  EXPECT_EQ(file["combatItemConfigArray"][2]["count"], grenades + 3);
  EXPECT_EQ(file["combatItemConfigArray"][3]["count"], molotovs) << "the refused pack adds nothing";
  fs::remove_all(dir);
}

// Over a running battle: the battle pauses while the shop is open, each purchase
// refreshes the HUD's count through the hook it was opened with, closing resumes.
class ItemShopInBattle : public holdout::testing::BattleWorld {
 protected:
  // Press and release are queued at the same point and handled by the one Step that follows. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void Tap(engine::GameObject* obj) {
    ASSERT_TRUE(obj && obj->activeInHierarchy());
    const engine::vec2 at = engine::ui::ScreenCenter(obj);
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
  }
};

TEST_F(ItemShopInBattle, BuyingOverTheHudRefreshesItsCountAndClosingResumes) {
  StartPlainChapter(1);
  Step(30);
  ASSERT_TRUE(HudShown());
  // Checked before opening, or the pause seen later could have come from something else.
  ASSERT_FALSE(gm->isGamePaused());
  ItemShopView* shop = ItemShopView::Instance();
  auto* count = holdout::BattleView::Instance()->txt_GrenadeNum.get();
  ASSERT_NE(count, nullptr);
  // What the HUD's refresh does with the molotov selected: its count from the save.
  holdout::UIManager::MetaScreens()->ShowItemShopInBattle(
      [count] { count->SetText(std::to_string(GameDataManager::GetCombatItem(ECombatItemType::Molotov)->count)); });
  EXPECT_TRUE(gm->isGamePaused());
  EXPECT_TRUE(Shown(shop));
  EXPECT_GT(shop->gameObject()->GetSiblingIndex(), holdout::BattleView::Instance()->gameObject()->GetSiblingIndex());

  GameDataManager::gameSave.diamond = 1000;
  // Taken before the tap, so the expected text is this count plus the pack's three.
  const int before = GameDataManager::GetCombatItem(ECombatItemType::Molotov)->count;
  Tap(shop->gameObject()->FindInDescendants("Offer_Molotov3"));
  EXPECT_EQ(count->text(), std::to_string(before + 3)) << "the HUD shows the purchase at once";
  // Time goes on being stepped after the purchase, to show that neither buying nor waiting ends
  // the pause.
  StepSeconds(2.0);
  EXPECT_TRUE(gm->isGamePaused()) << "paused for as long as the shop is open";

  Tap(shop->img_Close->gameObject());
  EXPECT_FALSE(Shown(shop));
  EXPECT_FALSE(gm->isGamePaused()) << "closing resumes the battle";
  EXPECT_TRUE(HudShown());
}

}  // namespace
