/*
 * Runs the battle HUD: clicks bound in InstanceInit and actions polled in Update end in the same
 * handlers, which act on the gun runtime, the saved items or the settings view. Gun, item counts
 * and gun slots are read afresh from GameManager and GameDataManager, while the view keeps the
 * item selection, the two pies and the shout flag. Init has to come first, since it creates the
 * view and binds its buttons; ToShow then prepares it for a battle.
 */
#include "ui/BattleView.h"

#include <string>

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_listener.h"
#include "platform/RewardVideoManager.h"
#include "platform/SoundManager.h"
#include "ui/GameGuideView.h"
#include "ui/IMetaScreens.h"
#include "ui/SettingView.h"
#include "ui/UIManager.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

GunRuntime* Gun() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->gunRuntime.get() : nullptr;
}

// What the selection NowUse stands for: the item id, its place in the saved item
// list and its icon; nullptr outside 1..3.
struct ItemChoice {
  int id;
  ECombatItemType type;
  const char* icon;
};
// NowUse counts from 1 and the table from 0, so 2 gives kItems[1], the molotov with id 210200.
const ItemChoice* Choice(int nowUse) {
  static constexpr ItemChoice kItems[] = {
      {210100, ECombatItemType::Grenade, "UI_Image/BattleView/item"},
      {210200, ECombatItemType::Molotov, "UI_Image/BattleView/item1"},
      {210300, ECombatItemType::Landmine, "UI_Image/BattleView/item2"},
  };
  if (nowUse < 1 || nowUse > 3) return nullptr;
  return &kItems[nowUse - 1];
}

int SavedItemCount(int position) {
  const auto& items = GameDataManager::gameSave.combatItemConfigArray;
  if (position < 0 || static_cast<size_t>(position) >= items.size() || !items[static_cast<size_t>(position)]) return 0;
  return items[static_cast<size_t>(position)]->count;
}

void SetActive(engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

void HideGuide() {
  if (GameGuideView* guide = GameGuideView::Instance()) guide->ToHide();
}

}  // namespace

BattleView* BattleView::Instance() { return ViewSlot<BattleView>::Get(); }

void BattleView::Init() {
  auto* view = InstantiateView<BattleView>("UI/BattleView", UiRootObject(), "BattleView");
  ViewSlot<BattleView>::Set(view);
  view->InstanceInit();
  view->ToHide();
}

void BattleView::InstanceInit() {
  const engine::Ref<BattleView> self(this);
  auto onClick = [self](engine::Component* widget, void (BattleView::*handler)()) {
    if (!widget) return;
    engine::ui::PointerListener::Get(widget->gameObject())->onClick = [self, handler](engine::ui::PointerEventData&) {
      if (BattleView* v = self.get()) (v->*handler)();
    };
  };
  // img_Reload toggles the automatic mode; the manual reload sits on btn_ReloadGun.
  onClick(img_Reload.get(), &BattleView::SwitchAuto);
  onClick(img_Back.get(), &BattleView::BackToHomeView);
  onClick(img_CombatItem.get(), &BattleView::OnClick_SwitchCombatItem);
  onClick(SwitchItem.get(), &BattleView::Btn_SwitchItem);
  onClick(btn_ReloadGun.get(), &BattleView::ReloadGun);
  onClick(btn_MiniGun.get(), &BattleView::UseMiniGun);
  for (size_t i = 0; i < Btn_SwitchGun.size(); ++i) {
    engine::ui::Button* slot = Btn_SwitchGun[i].get();
    if (!slot) continue;
    engine::ui::PointerListener::Get(slot->gameObject())->onClick = [self, i](engine::ui::PointerEventData&) {
      if (BattleView* v = self.get()) v->SwitchGun(static_cast<int>(i));
    };
  }
}

void BattleView::ToShow() {
  if (GunRuntime* gun = Gun()) gun->needReloading = false;
  SetShown(true);
  canSpeak = true;
  // Not cancelled by hiding: a shout still due plays if the HUD is up again by then.
  Invoke("shout", kShoutDelay, [this] { PlayZombieShout(); });
  // The combat guide is tested first, then molotov, then landmine, and with no flag set the
  // earlier selection stays. NowUse must be settled before UpdateGrenadeCount reads it.
  if (const GameManager* gm = GameManager::Instance()) {
    // Each tutorial starts one item before the one it teaches, so that its press of
    // the arrow reaches it.
    if (gm->needCombatGuide) {
      if (GameGuideView* guide = GameGuideView::Instance()) {
        guide->ToShow();
        guide->ShowFingers(true);
        guide->NextStep();
      }
      // One press in Btn_SwitchItem wraps 3 to 1, the grenade.
      NowUse = 3;
    } else if (gm->needMolotovGuide)
      NowUse = 1;
    else if (gm->needLandmineGuide)
      NowUse = 2;
  }
  UpdateGrenadeCount();
  RefrishSlotInHand();
}

void BattleView::ToHide() {
  SetShown(false);
  canSpeak = false;
}

void BattleView::PlayZombieShout() {
  if (!canSpeak) return;
  SoundManager& sound = SoundManager::Instance();
  sound.PlaySound(ask ? SoundManager::Zombine01 : SoundManager::Zombine02);
  ask = !ask;
  sound.PlaySound(SoundManager::Zombine02);
}

// The gun pie loses 2 x 0.05 = 0.1 of its fill per second and is empty after 10 s; the power pie
// steps once a frame and needs 20 s. The slot frames are checked here too because the gun may
// change without this view's SwitchGun, as with the video's RandomGun.
void BattleView::Update() {
  const float dt = static_cast<float>(gameObject()->world().deltaTime());
  GunPieStep(dt);
  PowerPieStep(dt);
  GunPieStep(dt);
  RefrishSlotInHand();
  ReadGameActions();
}

void BattleView::ReadGameActions() {
  const GameManager* gm = GameManager::Instance();
  const engine::Input& input = gameObject()->world().input();
  using engine::Action;
  // Handled before the pause test below: BackToHomeView pauses the battle, so behind that test
  // Start could open the settings but not close them.
  if (input.GetActionDown(Action::Start)) {
    // Start opens the settings over a running battle and closes them again.
    SettingView* settings = SettingView::Instance();
    if (settings && settings->gameObject()->activeInHierarchy())
      settings->ToHide();
    else if (gm && !gm->isGamePaused())
      BackToHomeView();
    return;
  }
  if (!gm || gm->isGamePaused()) return;
  // Each acts only where a touch at its control would, so the tutorial's mask holds
  // keys and buttons back as it holds the finger.
  if (input.GetActionDown(Action::SwitchItem) && TouchReaches(SwitchItem.get())) Btn_SwitchItem();
  if (input.GetActionDown(Action::ThrowItem) && TouchReaches(img_CombatItem.get())) OnClick_SwitchCombatItem();
  constexpr Action kSlots[] = {Action::GunSlot1, Action::GunSlot2, Action::GunSlot3};
  for (int i = 0; i < 3; ++i)
    if (input.GetActionDown(kSlots[i]) && TouchReaches(SlotButton(i))) SwitchGun(i);
  // NextGunSlot is asked first, instead of calling SwitchToNextGun, because the touch test needs
  // the button of the slot it would land on.
  if (input.GetActionDown(Action::SwitchGun))
    if (const int next = NextGunSlot(); next >= 0 && TouchReaches(SlotButton(next))) SwitchGun(next);
}

// True while the guide is active on a step without a hole; the arrow and the item button then do
// nothing.
bool BattleView::GuideHoldsItems() {
  const GameGuideView* guide = GameGuideView::Instance();
  return guide && guide->HoldsItemControls();
}

bool BattleView::TouchReaches(engine::Component* control) {
  return control && engine::ui::TouchReaches(control->gameObject(), engine::ui::PointerEventKind::Click);
}

engine::ui::Button* BattleView::SlotButton(int slot) const {
  return slot >= 0 && static_cast<size_t>(slot) < Btn_SwitchGun.size() ? Btn_SwitchGun[static_cast<size_t>(slot)].get()
                                                                       : nullptr;
}

// Guntime is the countdown, but the fill decides the end: the step that finds it empty, or finds
// no img_Gun1, hides both images and restores 1 for the next run.
void BattleView::GunPieStep(float dt) {
  if (!GunTime) return;
  engine::ui::Image* fill = img_Gun1.get();
  if (fill && fill->fillAmount() > 0.f) {
    Guntime -= kPieRate * dt;
    fill->SetFillAmount(Guntime);
    return;
  }
  SetActive(fill, false);
  SetActive(img_Gun2.get(), false);
  if (fill) fill->SetFillAmount(1.f);
  Guntime = 1.f;
  GunTime = false;
}

void BattleView::PowerPieStep(float dt) {
  if (!Power) return;
  engine::ui::Image* fill = img_power1.get();
  if (fill && fill->fillAmount() > 0.f) {
    PowerTime -= kPieRate * dt;
    fill->SetFillAmount(PowerTime);
    return;
  }
  // The buff hides its pie itself when it ends.
  if (fill) fill->SetFillAmount(1.f);
  PowerTime = 1.f;
  Power = false;
}

// A call during a run starts over from full. The fill must be set along with Guntime, since
// GunPieStep ends the run at once if it finds the fill at 0.
void BattleView::StartGunPie() {
  Guntime = 1.f;
  if (engine::ui::Image* fill = img_Gun1.get()) fill->SetFillAmount(1.f);
  SetActive(img_Gun1.get(), true);
  SetActive(img_Gun2.get(), true);
  GunTime = true;
}

void BattleView::StartPowerPie() {
  SetActive(img_power1.get(), true);
  SetActive(img_power2.get(), true);
  PowerTime = 1.f;
  if (engine::ui::Image* fill = img_power1.get()) fill->SetFillAmount(1.f);
  Power = true;
}

// Power is left as it is, so a running countdown goes on unseen until it empties or StartPowerPie
// or CleanPie resets it.
void BattleView::HidePowerPie() {
  SetActive(img_power1.get(), false);
  SetActive(img_power2.get(), false);
}

void BattleView::CleanPie() {
  for (auto* pie : {&img_Gun1, &img_Gun2, &img_power1, &img_power2}) SetActive(pie->get(), false);
  PowerTime = 1.f;
  Guntime = 1.f;
  Power = false;
  GunTime = false;
}

// NowUse stays within 1..3: 1 goes to 2, 2 to 3 and 3 back to 1. It changes before the icon and
// count are redrawn, as both read it.
void BattleView::Btn_SwitchItem() {
  if (GuideHoldsItems()) return;
  NowUse = NowUse == 3 ? 1 : NowUse + 1;
  RefrishItem();
  UpdateGrenadeCount();
  if (GameGuideView* guide = GameGuideView::Instance(); guide && guide->gameObject()->activeInHierarchy())
    guide->NextStep();
  // The tutorial flag drops at the arrow press, not when the item is used, and ToShow then no
  // longer preselects for it. Flag and chapter must agree: 2 for molotov, 3 for landmine.
  if (GameManager* gm = GameManager::Instance()) {
    const int chapter = GameDataManager::gameSave.currPushLevel;
    if (chapter == 2 && gm->needMolotovGuide)
      gm->needMolotovGuide = false;
    else if (chapter == 3 && gm->needLandmineGuide)
      gm->needLandmineGuide = false;
  }
}

void BattleView::RefrishItem() {
  const ItemChoice* item = Choice(NowUse);
  if (!item) {
    engine::Log::Warn("错误道具");
    return;
  }
  if (engine::ui::Image* icon = Img_UseItem.get()) icon->SetSprite(item->icon);
}

void BattleView::UpdateGrenadeCount() {
  const ItemChoice* item = Choice(NowUse);
  if (!item) engine::Log::Warn("错误道具");
  const int count = SavedItemCount(item ? static_cast<int>(item->type) : 0);
  if (engine::ui::Text* t = txt_GrenadeNum.get()) t->SetText(std::to_string(count));
}

// Spends one of the selected item, or opens the shop and spends nothing if the saved count is 0 or
// less.
void BattleView::OnClick_SwitchCombatItem() {
  if (GuideHoldsItems()) return;
  GameManager* gm = GameManager::Instance();
  if (gm && !gm->needCombatGuide) HideGuide();
  const ItemChoice* item = Choice(NowUse);
  if (!item) engine::Log::Warn("错误道具");
  const int id = item ? item->id : 0;
  const ECombatItemType type = item ? item->type : static_cast<ECombatItemType>(0);
  if (SavedItemCount(static_cast<int>(type)) <= 0) {
    // The shop pauses the battle until it closes; each purchase shows here at once.
    if (IMetaScreens* meta = UIManager::MetaScreens())
      meta->ShowItemShopInBattle([] {
        if (BattleView* v = Instance()) v->UpdateGrenadeCount();
      });
    return;
  }
  if (gm && id == 210100 && gm->ReduceOneBoom) gm->ReduceOneBoom = false;
  // The item comes off the count before SaveLocalData, so the save records it as spent; the text
  // is redrawn last and goes, say, from 3 to 2.
  GameDataManager::AddCombatItem(type, -1);
  if (gm) gm->UseCombatItem(id);
  GameDataManager::SaveLocalData();
  UpdateGrenadeCount();
}

// NowHaveGuns holds gun ids, with 0 for an empty slot. An id without a config row gets neither
// cover nor picture.
void BattleView::RefrishSwitchGun() {
  const auto& slots = GameDataManager::gameSave.NowHaveGuns;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (i < Img_SwitchGunGry.size()) SetActive(Img_SwitchGunGry[i].get(), slots[i] == 0);
    engine::ui::Image* picture = i < img_SlotGun.size() ? img_SlotGun[i].get() : nullptr;
    if (!picture) continue;
    const auto row = slots[i] ? ConfigManager::Instance().GetGunConfigByID(slots[i]) : nullptr;
    if (row) picture->SetSprite("UI_Image/ArmoryIcons/" + row->modelName);
    // An empty slot's cover shows the lock; no picture of some other gun beneath it.
    SetActive(picture, row != nullptr);
  }
  RefrishSlotInHand();
}

// The test for inHand != 0 keeps empty slots, which also hold 0, from being framed when there is
// no gun. A gun that sits in no slot leaves the frames off.
void BattleView::RefrishSlotInHand() {
  const GunRuntime* gun = Gun();
  const int inHand = gun && gun->gunConfig ? gun->gunConfig->id : 0;
  const auto& slots = GameDataManager::gameSave.NowHaveGuns;
  for (size_t i = 0; i < img_SlotOn.size() && i < slots.size(); ++i) {
    engine::ui::Image* frame = img_SlotOn[i].get();
    const bool on = inHand != 0 && slots[i] == inHand;
    if (frame && frame->gameObject()->activeSelf() != on) frame->gameObject()->SetActive(on);
  }
}

// The runtime's SwitchGun takes no id, so gunID has to be set before it is called.
void BattleView::SwitchGun(int num) {
  const auto& slots = GameDataManager::gameSave.NowHaveGuns;
  if (num < 0 || static_cast<size_t>(num) >= slots.size() || slots[static_cast<size_t>(num)] == 0) return;
  GunRuntime* gun = Gun();
  if (!gun) return;
  gun->gunID = slots[static_cast<size_t>(num)];
  gun->SwitchGun();
  RefrishSlotInHand();
}

void BattleView::SwitchToNextGun() {
  if (const int next = NextGunSlot(); next >= 0) SwitchGun(next);
}

// Walks forward from the slot in hand and wraps round. With slots {5, 0, 7} and gun 7 in hand,
// current is 2 and step 1 gives (2 + 1 + 3) % 3 = 0, gun 5. With gun 5 in hand, step 1 meets the
// empty slot 1 and step 2 gives slot 2. If no other slot holds a gun, the result is -1.
int BattleView::NextGunSlot() const {
  const GunRuntime* gun = Gun();
  const int inHand = gun && gun->gunConfig ? gun->gunConfig->id : 0;
  const auto& slots = GameDataManager::gameSave.NowHaveGuns;
  const int n = static_cast<int>(slots.size());
  // -1 stands for a gun in no slot; step 1 then lands on slot 0, so the search starts at the
  // beginning.
  int current = -1;
  for (int i = 0; i < n; ++i)
    if (inHand != 0 && slots[static_cast<size_t>(i)] == inHand) current = i;
  for (int step = 1; step <= n; ++step) {
    const int next = (current + step + n) % n;
    if (next == current) return -1;
    if (slots[static_cast<size_t>(next)] != 0) return next;
  }
  return -1;
}

void BattleView::SwitchAuto() {
  if (GunRuntime* gun = Gun()) gun->SetIsAuto(!gun->IsAuto());
}

// Sets flags rather than reloading here. During a running reload needReloading is left alone, so
// the press does not queue another.
void BattleView::ReloadGun() {
  GunRuntime* gun = Gun();
  if (!gun) return;
  gun->isSelfReloud = true;
  if (!gun->isReloading) gun->needReloading = true;
}

void BattleView::UseMiniGun() {
  // The gun is looked up when the callback runs, since the battle may have changed in the
  // meantime.
  RewardVideoManager::ShowVideo([] {
    if (GunRuntime* gun = Gun()) gun->RandomGun(GunRuntime::kVideoMiniGun);
  });
}

void BattleView::BackToHomeView() {
  if (GameManager* gm = GameManager::Instance()) gm->PauseGame();
  if (SettingView* settings = SettingView::Instance()) settings->ToShow();
}

// The clip lasts 2 s at speed 1, so a changeClip of 4 gives speed 0.5 and one of 0.5 gives 4. A
// changeClip of 0 or less keeps the old speed, which avoids dividing by zero.
void BattleView::ReloadIng() {
  engine::Animator* indicator = Reload.get();
  const GunRuntime* gun = Gun();
  if (indicator && gun && gun->gunConfig && gun->gunConfig->changeClip > 0.f)
    indicator->speed = 2.f / gun->gunConfig->changeClip;
}

void BattleView::KillHeadView() {
  SoundManager::Instance().PlaySound(SoundManager::KilHead);
  if (engine::Animation* banner = goAnimation.get()) banner->Play("ani_killhead");
}

void BattleView::refreshZombinBlood(float Blood) {
  if (engine::ui::Slider* bar = ZombieBlood.get()) bar->SetValue(Blood);
}

void BattleView::ShowZombinBlood(bool isShow) { SetActive(ZombieBlood.get(), isShow); }

// Silences a shout already scheduled, because PlayZombieShout tests the flag when its delay is
// over; the next ToShow sets it again.
void BattleView::notCanSpeak() { canSpeak = false; }

void BattleView::BindWidgets(Widgets& w) {
  w("SwitchItem", SwitchItem);
  w("Img_UseItem", Img_UseItem);
  w("img_FrontSight", img_FrontSight);
  w("sp_JoyStick", sp_JoyStick);
  w("img_Reload", img_Reload);
  w("img_AUTOText", img_AUTOText);
  w("img_Back", img_Back);
  w("img_CombatItem", img_CombatItem);
  w("img_SG_Close", img_SG_Close);
  w("ReloadingBlod", ReloadingBlod);
  w("ReloadingNum", ReloadingNum);
  w("txt_GrenadeNum", txt_GrenadeNum);
  w.Object("box_SwitchGun", box_SwitchGun);
  w.Object("box_SwitchCombatItem", box_SwitchCombatItem);
  w("ZombieBlood", ZombieBlood);
  w("list_SG", list_SG);
  w("NowGet", NowGet);
  w("goAnimation", goAnimation);
  w.Object("list_father", list_father);
  w("txt_CurrAmmo", txt_CurrAmmo);
  w("txt_MaxAmmo", txt_MaxAmmo);
  w("txt_Wave", txt_Wave);
  w.Object("box_Hearts", box_Hearts);
  w("img_power1", img_power1);
  w("img_power2", img_power2);
  w("img_Gun1", img_Gun1);
  w("img_Gun2", img_Gun2);
  // The bounds are inclusive: 0 to 2 covers three widgets, and a widget's index is also its slot's
  // index in NowHaveGuns.
  w.Numbered("Btn_SwitchGun", 0, 2, Btn_SwitchGun);
  w.Numbered("Img_SwitchGunGry", 0, 2, Img_SwitchGunGry);
  w("Reload", Reload);
  w.Object("ReloadPerfab", ReloadPerfab);
  w.Numbered("img_SlotGun", 0, 2, img_SlotGun);
  w.Numbered("img_SlotOn", 0, 2, img_SlotOn);
  w("btn_ReloadGun", btn_ReloadGun);
  w("btn_MiniGun", btn_MiniGun);
}

}  // namespace holdout
