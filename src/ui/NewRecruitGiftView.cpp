/*
 * Shows one of two gift boxes on a shared panel and grants that gift as it opens, not when the
 * player closes it. Each Show method opens the panel through ToShow, switches on its own box and
 * then changes the player's data. ToHide switches both boxes off again, so the next opening starts
 * with neither showing.
 */
#include "ui/NewRecruitGiftView.h"

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

void SetActive(const engine::ObjectRef& ref, bool on) {
  if (engine::GameObject* o = ref.get()) o->SetActive(on);
}

}  // namespace

NewRecruitGiftView* NewRecruitGiftView::Instance() { return ViewSlot<NewRecruitGiftView>::Get(); }

void NewRecruitGiftView::Init() {
  auto* view = InstantiateView<NewRecruitGiftView>("UI/NewRecruitGiftView", UiRootObject(), "NewRecruitGiftView");
  ViewSlot<NewRecruitGiftView>::Set(view);
}

void NewRecruitGiftView::Awake() {
  // The handler holds a Ref and looks the view up again at click time, so a click that outlives
  // the view does nothing.
  if (engine::ui::Button* close = Btn_Click.get())
    engine::ui::PointerListener::Get(close->gameObject())->onClick =
        [self = engine::Ref<NewRecruitGiftView>(this)](engine::ui::PointerEventData&) {
          if (NewRecruitGiftView* v = self.get()) v->ToHide();
        };
}

void NewRecruitGiftView::ToShow() {
  SetShown(true);
  gameObject()->SetAsLastSibling();
  if (GameManager* gm = GameManager::Instance()) gm->needRecruitGift = false;
}

void NewRecruitGiftView::ShowXinBingLi() {
  ToShow();
  SetActive(box_XinBLi, true);
  GameDataManager::UnlockGun("SCAR");
  GameManager* gm = GameManager::Instance();
  GunRuntime* gun = gm ? gm->gunRuntime.get() : nullptr;
  // Read after the unlock above, so the list already reflects it; the gun in hand becomes the
  // first owned one, which need not be the gift.
  const auto& owned = GameDataManager::gameSave.myGunsID;
  if (gun && !owned.empty()) gun->gunID = owned.front();
  GameDataManager::AddGold(2000);
  GameDataManager::AddDiamond(100);
  GameDataManager::SaveLocalData();
}

void NewRecruitGiftView::ShowHuanYingLi() {
  ToShow();
  SetActive(box_HuanYingLi, true);
  GameDataManager::UnlockGun("R1895");
}

void NewRecruitGiftView::ToHide() {
  SetActive(box_XinBLi, false);
  SetActive(box_HuanYingLi, false);
  SetShown(false);
}

void NewRecruitGiftView::BindWidgets(Widgets& w) {
  w.Object("box_XinBLi", box_XinBLi);
  w.Object("box_HuanYingLi", box_HuanYingLi);
  w("Btn_Click", Btn_Click);
}

}  // namespace holdout
