/*
 * Offers a gun on trial and passes it to the battle if a video is completed. ToShow stores the
 * gun's id and fills the panel, and GetAword reads that id when the video's answer arrives.
 * Accepting, declining and an unknown gun all end in ToHide, which resumes the battle. ToShow does
 * not pause it, so the caller must have done so.
 */
#include "ui/TryGunView.h"

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "data/ConfigManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/pointer_listener.h"
#include "platform/RewardVideoManager.h"
#include "ui/ViewPattern.h"

namespace holdout {

TryGunView* TryGunView::Instance() { return ViewSlot<TryGunView>::Get(); }

void TryGunView::Init() {
  auto* view = InstantiateView<TryGunView>("UI/TryGunView", UiRootObject(), "TryGunView");
  ViewSlot<TryGunView>::Set(view);
  // No ToHide here, unlike in the other views: it would also call GameContinue, and the template
  // is already saved hidden.
  view->BindButtons();
}

void TryGunView::BindButtons() {
  const engine::Ref<TryGunView> self(this);
  if (auto* b = Btn_GetAword.get())
    engine::ui::PointerListener::Get(b->gameObject())->onClick = [self](engine::ui::PointerEventData&) {
      if (TryGunView* v = self.get()) v->GetAword();
    };
  if (auto* c = img_Close.get())
    engine::ui::PointerListener::Get(c->gameObject())->onClick = [self](engine::ui::PointerEventData&) {
      if (TryGunView* v = self.get()) v->ToHide();
    };
}

// The power goes through the gold formatter, so large values are shortened in the same way as gold
// amounts.
std::string TryGunView::PowerText(int combatPower) {
  return "Power：" + Util::GetGoldText(static_cast<float>(combatPower));
}

void TryGunView::ToShow(int GunID) {
  SetTopLayer();
  SetShown(true);
  TryGunId = GunID;
  const auto gun = ConfigManager::Instance().GetGunConfigByID(GunID);
  if (!gun) {
    // A trial row naming no gun offers nothing; the battle must not wait under it.
    engine::Log::Error("Trial gun " + std::to_string(GunID) + " is not in the gun table; no offer");
    // Closing through ToHide rather than just hiding also lifts the pause.
    ToHide();
    return;
  }
  engine::Log::Info("试用" + gun->name);
  if (auto* img = Img_Weapon.get()) img->SetSprite("UI_Image/ArmoryIcons/" + gun->modelName);
  if (auto* t = Txt_GunName.get()) t->SetText(gun->name);
  if (auto* t = Txt_power.get()) t->SetText(PowerText(gun->combatPower));
}

void TryGunView::GetAword() {
  const engine::Ref<TryGunView> self(this);
  RewardVideoManager::ShowVideo(
      [self] {
        TryGunView* v = self.get();
        // An answer that comes after the offer was closed gives no gun, because the player has
        // already gone on without it.
        if (!v || !v->gameObject()->activeInHierarchy()) return;
        if (GameManager* gm = GameManager::Instance()) {
          // The flag marks this battle's gun as a trial, and the gun is then switched to the id
          // stored by ToShow.
          gm->isTryGun = true;
          if (GunRuntime* gun = gm->gunRuntime.get()) gun->RandomGun(v->TryGunId);
        }
        v->ToHide();
      },
      [self] {
        // The answer resumed the battle, but the offer is still up over it.
        TryGunView* v = self.get();
        GameManager* gm = GameManager::Instance();
        if (v && gm && v->gameObject()->activeInHierarchy()) gm->PauseGame();
      });
}

void TryGunView::ToHide() {
  if (GameManager* gm = GameManager::Instance()) gm->GameContinue();
  SetShown(false);
}

void TryGunView::BindWidgets(Widgets& w) {
  w("Img_Weapon", Img_Weapon);
  w("Txt_GunName", Txt_GunName);
  w("Txt_power", Txt_power);
  w("Btn_GetAword", Btn_GetAword);
  w("img_Close", img_Close);
}

}  // namespace holdout
