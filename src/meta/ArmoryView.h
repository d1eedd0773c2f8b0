#pragma once
// The armory: the guns of one weapon slot as cards in a snapping horizontal list
// (NowGet, cards under ListFather), and the detail panel of the centred card —
// name, power, stats with the next level's, 25 level stars, how to get it and the
// buy, upgrade, equip and video buttons. Its template is saved hidden.
//
// The catalogue (NowGuns and its three slot lists) is built when the view is created
// and after every purchase and upgrade, never at opening; the cards are built at every
// opening and destroyed at every closing. It also picks the default gun per slot for
// a battle (GetSuperGun).
#include <array>
#include <memory>
#include <vector>

#include "data/ConfigRows.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "meta/CenterOnChild.h"
#include "ui/ViewBase.h"

namespace holdout {

class ArmoryView final : public ViewBase {
 public:
  using GunList = std::vector<std::shared_ptr<GunConfig>>;

  // Gun ids that videos earn, and where the save counts their videos (ArmorySeeMovie).
  static constexpr int kVideoGunA = 120100;  // ArmorySeeMovie[0]
  static constexpr int kVideoGunB = 120400;  // ArmorySeeMovie[1]

  engine::Ref<engine::ui::Text> Txt_GunName;
  engine::Ref<engine::ui::Text> Txt_FightNum;
  engine::Ref<engine::ui::Text> Txt_PowerNum;
  engine::Ref<engine::ui::Text> Txt_Speed;
  engine::Ref<engine::ui::Text> Txt_BulletNum;
  engine::Ref<engine::ui::Text> Txt_PowerNum1;
  engine::Ref<engine::ui::Text> Txt_Speed2;
  engine::Ref<engine::ui::Text> Txt_BulletNum3;
  engine::Ref<engine::ui::Text> next1;
  engine::Ref<engine::ui::Text> next2;
  engine::Ref<engine::ui::Text> next3;
  engine::Ref<engine::ui::Text> Txt_GoldNum;
  engine::Ref<engine::ui::Text> Txt_DiamonNum;
  engine::Ref<engine::ui::Text> HowToGet;
  engine::Ref<engine::ui::Text> Txt_SeeMovie;
  engine::Ref<engine::ui::Button> UseGold;
  engine::Ref<engine::ui::Button> UseDiamon;
  engine::Ref<engine::ui::Button> GetGun;
  engine::Ref<engine::ui::Button> Btn_SeeMovie;
  engine::Ref<engine::ui::Image> GetGunGray;
  engine::Ref<engine::ui::Image> MaxLevel;
  engine::Ref<CenterOnChild> NowGet;
  engine::ObjectRef ListFather;
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Button> Btn_PrevGun;
  engine::Ref<engine::ui::Button> Btn_NextGun;
  std::vector<engine::Ref<engine::ui::Image>> StarL;   // StarL1..StarL5
  std::vector<engine::Ref<engine::ui::Image>> StarG;   // StarG1..StarG5
  std::vector<engine::Ref<engine::ui::Image>> StarLG;  // StarLG1..StarLG5
  std::vector<engine::Ref<engine::ui::Image>> StarV;   // StarV1..StarV5
  std::vector<engine::Ref<engine::ui::Image>> StarVG;  // StarVG1..StarVG5

  // One row per gun name (the owned level's row when owned), and split by Order.
  GunList NowGuns, Gun1s, Gun2s, Gun3s;
  GunList GunconfigList;  // the slot on show
  // The card holders and the gun icon in each, in card order.
  std::vector<engine::ObjectRef> Selects;
  std::vector<engine::ObjectRef> GunItems;
  int GunType = 0;
  // The card content's local position when the view was made: every opening snaps to
  // the card nearest to its x, the first card.
  engine::vec3 _scrollViewPosition{0.f};
  // Default gun id per slot, filled by GetSuperGun; entries no owned gun sets keep
  // their earlier value.
  std::array<int, 3> GunSpuer{};

  static ArmoryView* Instance();
  static void Init();

  void InitInfo();
  // Opens on slot 1..3 (another value keeps the slot list as it was).
  void ToShow(int gunType);
  void ToHide();
  // The close button: also clears the home screen's armory state.
  void CloseArmoryView();
  bool isOpen() const { return open_; }

  void updateGunUI();
  void PayWithGold();
  void PayWithDiamon();
  void HaveThisGun();
  void SeeMovie();
  // 1 = previous card, 2 = next card; anything else does nothing.
  void ClickMoveGun(int num);
  void GetSuperGun();

  // The row of the current card, or none.
  std::shared_ptr<GunConfig> CurrentRow() const;

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  void BindButtons();
  void BuildCard(const GunConfig& row);
  void DestroyCards();
  void ShowStars(int level);
  void ShowHowToGet(const GunConfig& g);
  // A video toward the current gun came back successful.
  void SeeMovieSucceeded();

  int centerHandler_ = 0;
  bool open_ = false;
};

}  // namespace holdout
