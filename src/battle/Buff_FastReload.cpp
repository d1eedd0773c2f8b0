#include "battle/Buff_FastReload.h"

#include <string>

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/IBattleScreens.h"

namespace holdout {
namespace {

GunRuntime* Gun() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->gunRuntime.get() : nullptr;
}

void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
  if (engine::ui::Text* t = text.get()) t->SetText(value);
}

}  // namespace

void Buff_FastReload::EffectStart() {
  duration = kSeconds;
  Buff_Base::EffectStart();
  IBattleScreens* screens = IBattleScreens::Current();
  if (GunRuntime* g = Gun()) {
    g->PauseReloading();
    // A clip caught empty would keep asking for reloads through the buff, each one
    // stopping the fire: it is filled before the count is frozen.
    g->ResetAmmoNum();
    g->needReloading = false;
    g->isFastReload = true;
  }
  if (screens) {
    const BattleHudWidgets hud = screens->BattleHud();
    SetText(hud.txt_CurrAmmo, "-");
    SetText(hud.txt_MaxAmmo, "-");
    screens->StartPowerPie();
  }
}

void Buff_FastReload::EffectUpdate() { Buff_Base::EffectUpdate(); }

void Buff_FastReload::EffectEnd() {
  IBattleScreens* screens = IBattleScreens::Current();
  if (screens) screens->HidePowerPie();
  isReadyToRemove = true;
  GunRuntime* g = Gun();
  if (!g) return;
  g->isFastReload = false;
  g->ResetAmmoNum();
  if (screens && g->gunConfig) SetText(screens->BattleHud().txt_MaxAmmo, std::to_string(g->gunConfig->MaxAmmo));
}

}  // namespace holdout
