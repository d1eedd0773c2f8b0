#pragma once
// The armory: the guns of one weapon slot as cards in a snapping horizontal list
// (NowGet, cards under ListFather), and the detail panel of the centred card —
// name, power, stats with the next level's, 25 level stars, how to get it and the
// buy, upgrade, equip and video buttons. Its template is saved hidden.
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/ViewBase.h"

namespace holdout {

class ArmoryView : public ViewBase {
 public:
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
  engine::Ref<engine::ui::ScrollRect> NowGet;
  engine::ObjectRef ListFather;
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Button> Btn_PrevGun;
  engine::Ref<engine::ui::Button> Btn_NextGun;
  std::vector<engine::Ref<engine::ui::Image>> StarL;   // StarL1..StarL5
  std::vector<engine::Ref<engine::ui::Image>> StarG;   // StarG1..StarG5
  std::vector<engine::Ref<engine::ui::Image>> StarLG;  // StarLG1..StarLG5
  std::vector<engine::Ref<engine::ui::Image>> StarV;   // StarV1..StarV5
  std::vector<engine::Ref<engine::ui::Image>> StarVG;  // StarVG1..StarVG5

  static ArmoryView* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
