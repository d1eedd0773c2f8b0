/*
 * Shows the player's place in the rank ladder. Init creates the view, stores it in its ViewSlot
 * and binds the close button; each ToShow then calls Refresh, which picks the rank for
 * kPlayerPower, updates the header and builds the rows anew. The rows read PlayerMilitaryRank back
 * through Instance(), so it is set before any of them is filled.
 */
#include "meta/MilitaryRankView.h"

#include <algorithm>
#include <string>

#include "data/ConfigManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "meta/MilitaryRankRender.h"
#include "ui/ViewPattern.h"

namespace holdout {

MilitaryRankView* MilitaryRankView::Instance() { return ViewSlot<MilitaryRankView>::Get(); }

void MilitaryRankView::Init() {
  auto* view = InstantiateView<MilitaryRankView>("UI/MilitaryRankView", UiRootObject(), "MilitaryRankView");
  ViewSlot<MilitaryRankView>::Set(view);
  view->InstanceInit();
}

void MilitaryRankView::InstanceInit() {
  if (auto* close = img_Close.get())
    engine::ui::PointerListener::Get(close->gameObject())->onClick =
        [ref = engine::Ref<MilitaryRankView>(this)](engine::ui::PointerEventData& e) {
          if (MilitaryRankView* v = ref.get()) v->ToHide(e);
        };
}

void MilitaryRankView::ToShow() {
  SetShown(true);
  // Over whatever came to the front since start-up (the missions panel brings the
  // home screen forward, for one).
  gameObject()->SetAsLastSibling();
  Refresh();
}

void MilitaryRankView::ToHide() { SetShown(false); }

std::shared_ptr<MilitaryRankConfig> MilitaryRankView::RankForPower(int power) {
  const auto& ranks = ConfigManager::Instance().militaryRankArry;
  // The reverse search relies on rows in ascending power. With needs of 0, 500 and 1500 and a
  // power of 1000, it passes over 1500 and stops at 500.
  auto it = std::find_if(ranks.rbegin(), ranks.rend(), [power](const auto& r) { return r->neededPower <= power; });
  return it == ranks.rend() ? nullptr : *it;
}

void MilitaryRankView::Refresh() {
  engine::GameObject* list = List_Father.get();
  // Old rows go first, otherwise each opening would add another ladder below the last.
  if (list) Extensions::DestroyAllChilds(list->transform());

  PlayerMilitaryRank = RankForPower(kPlayerPower);
  if (auto* t = Txt_name.get())
    t->SetText("当前军衔" + (PlayerMilitaryRank ? PlayerMilitaryRank->name : std::string()));
  if (auto* t = Txt_power.get()) t->SetText("当前战力" + std::to_string(kPlayerPower));
  if (auto* badge = img_HeaderBadge.get()) {
    // With no rank there is no insignia to load, so the badge is hidden; a later refresh that
    // finds one shows it again.
    badge->gameObject()->SetActive(PlayerMilitaryRank != nullptr);
    if (PlayerMilitaryRank) badge->SetSprite("UI_Image/MilitaryRankView/" + PlayerMilitaryRank->icon1);
  }
  // The header is already up to date here; only the rows need the list object.
  if (!list) return;

  // With no rank within the power the whole ladder shows, none of it highlighted.
  const auto& ranks = ConfigManager::Instance().militaryRankArry;
  // This compares pointers, not contents. It finds the rank because RankForPower returns the
  // table's own shared row.
  auto first = PlayerMilitaryRank ? std::find(ranks.begin(), ranks.end(), PlayerMilitaryRank) : ranks.begin();
  for (auto it = first; it != ranks.end(); ++it)
    if (MilitaryRankRender* row = MilitaryRankRender::Get(list)) row->SetData(**it);
}

void MilitaryRankView::BindWidgets(Widgets& w) {
  w("Txt_name", Txt_name);
  w("Txt_power", Txt_power);
  w.Object("List_Father", List_Father);
  w("img_Close", img_Close);
  w("img_HeaderBadge", img_HeaderBadge);
}

}  // namespace holdout
