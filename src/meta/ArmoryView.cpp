/*
 * Runs the armory screen: a strip of gun cards for one type, a detail panel for the centered card,
 * and buttons to buy, upgrade, equip or unlock by video. Init creates the view, binds the clicks
 * and has InitInfo sort the guns by Order; ToShow then builds the cards and subscribes updateGunUI
 * to the strip. Handlers take their gun from CurrentRow, change the shared save and redraw the
 * panel. One index, NowIndex, addresses both the rows and the icons, so cards must be built in
 * list order.
 */
#include "meta/ArmoryView.h"

#include <algorithm>
#include <string>

#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_listener.h"
#include "platform/RewardVideoManager.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/ViewPattern.h"

namespace holdout {

namespace {

namespace ui = engine::ui;

const engine::vec4 kOwnedTint{1.f, 1.f, 1.f, 1.f};
// Black at full alpha keeps the gun's outline but none of its colors.
const engine::vec4 kSilhouetteTint{0.f, 0.f, 0.f, 1.f};
// The buy button's place beside the equip button (the template's), in layout units.
constexpr float kBuyButtonX = -130.f;
constexpr const char* kTopLevelText = "Max";

// Switches the widget's whole object, not just the component. An empty handle is skipped, so a
// template may lack the widget.
template <class T>
void Show(const engine::Ref<T>& widget, bool on) {
  if (T* w = widget.get()) w->gameObject()->SetActive(on);
}

// An index past the row is ignored, so callers need not check how many widgets were bound.
template <class T>
void Show(const std::vector<engine::Ref<T>>& row, size_t i, bool on) {
  if (i < row.size()) Show(row[i], on);
}

void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
  if (ui::Text* t = text.get()) t->SetText(value);
}

bool Owns(const std::string& name) { return GameDataManager::OwnedGun(name); }

// Levels of a gun are consecutive ids, so level up means id + 1. The name is not compared here:
// the ids must leave a gap after a gun's last level, as a null result is what marks the top level.
std::shared_ptr<GunConfig> NextLevel(const GunConfig& g) {
  return ConfigManager::Instance().GetGunConfigByID(g.id + 1);
}

// True if the id is any level of the named gun; an unknown id does not match.
bool HasName(int gunId, const std::string& name) {
  auto row = ConfigManager::Instance().GetGunConfigByID(gunId);
  return row && row->name == name;
}

}  // namespace

ArmoryView* ArmoryView::Instance() { return ViewSlot<ArmoryView>::Get(); }

void ArmoryView::Init() {
  auto* view = InstantiateView<ArmoryView>("UI/ArmoryView", UiRootObject(), "ArmoryView");
  ViewSlot<ArmoryView>::Set(view);
  // The list's position before any scrolling; ToShow centers the card closest to its x at each
  // opening.
  if (engine::GameObject* content = view->ListFather.get())
    view->_scrollViewPosition = engine::vec3(ui::LocalPosition(content), 0.f);
  // A callback and not a number, because Selects is refilled at each opening.
  if (CenterOnChild* snap = view->NowGet.get())
    snap->SetCardCount([view] { return static_cast<int>(view->Selects.size()); });
  view->BindButtons();
  view->InitInfo();
}

void ArmoryView::BindButtons() {
  auto onClick = [](const engine::Ref<ui::Button>& button, std::function<void()> fn) {
    if (ui::Button* b = button.get()) b->onClick.AddListener(std::move(fn));
  };
  onClick(UseGold, [this] { PayWithGold(); });
  onClick(UseDiamon, [this] { PayWithDiamon(); });
  onClick(GetGun, [this] { HaveThisGun(); });
  onClick(Btn_SeeMovie, [this] { SeeMovie(); });
  onClick(Btn_PrevGun, [this] { ClickMoveGun(1); });
  onClick(Btn_NextGun, [this] { ClickMoveGun(2); });
  // The close control is an Image without a click event of its own, so a PointerListener on its
  // object supplies one.
  if (ui::Image* close = img_Close.get())
    ui::PointerListener::Get(close->gameObject())->onClick = [this](ui::PointerEventData&) { CloseArmoryView(); };
}

// Rebuilds the lists from the configuration and the save. It has to run after an upgrade, or the
// lists would keep the old level's row. The walk over gunNameDic keeps its order, so NowIndex
// still points at the same gun afterwards.
void ArmoryView::InitInfo() {
  NowGuns.clear();
  Gun1s.clear();
  Gun2s.clear();
  Gun3s.clear();
  ConfigManager& config = ConfigManager::Instance();
  // Each gun starts with its first row, which stands for it until it is owned.
  for (const auto& [name, rows] : config.gunNameDic)
    if (!rows.empty()) NowGuns.push_back(rows.front());
  // An owned gun shows its owned level instead. If the save lists several levels of one name, the
  // last in myGunsID wins.
  for (auto& entry : NowGuns)
    for (int id : GameDataManager::gameSave.myGunsID) {
      auto owned = config.GetGunConfigByID(id);
      if (owned && owned->name == entry->name) entry = owned;
    }
  for (const auto& entry : NowGuns) {
    if (entry->Order == 1) Gun1s.push_back(entry);
    if (entry->Order == 2) Gun2s.push_back(entry);
    if (entry->Order == 3) Gun3s.push_back(entry);
  }
  // GunconfigList is a copy, so it must be taken again after the lists above change. Another
  // GunType leaves it alone.
  if (GunType == 1) GunconfigList = Gun1s;
  if (GunType == 2) GunconfigList = Gun2s;
  if (GunType == 3) GunconfigList = Gun3s;
}

void ArmoryView::ToShow(int gunType) {
  // Opening again without a close first would stack a second set of cards.
  if (open_) DestroyCards();
  GunType = gunType;
  SetTopLayer();
  // Active before the list is measured: the scroll view finds its content when it wakes.
  SetShown(true);
  if (gunType == 1) GunconfigList = Gun1s;
  if (gunType == 2) GunconfigList = Gun2s;
  if (gunType == 3) GunconfigList = Gun3s;
  for (const auto& row : GunconfigList) BuildCard(*row);
  updateGunUI();
  if (CenterOnChild* snap = NowGet.get()) {
    // Has to follow BuildCard and precede the lookup of the closest card, which works on the
    // refreshed strip.
    snap->Refrish();
    snap->CenterTo(snap->FindClosestPos(_scrollViewPosition.x));
  }
  updateGunUI();
  // Subscribed after the opening CenterTo. The id is kept for DestroyCards; without the removal
  // each opening would add one more redraw per centering.
  if (CenterOnChild* snap = NowGet.get()) centerHandler_ = snap->AddOnCenter([this] { updateGunUI(); });
  open_ = true;
}

void ArmoryView::BuildCard(const GunConfig& row) {
  engine::GameObject* parent = ListFather.get();
  engine::GameObject* holder = parent ? engine::Instantiate("UI/Render/ArmoryCard", parent) : nullptr;
  if (!holder) return;
  holder->SetName("ArmoryCard_" + row.name);
  holder->transform().localScale = engine::vec3(1.f);
  // Recorded before the icon is looked up, so DestroyCards also removes a card whose template has
  // no usable image.
  Selects.emplace_back(holder);
  engine::GameObject* icon = holder->FindChild("img_Gun");
  ui::Image* image = icon ? icon->GetComponent<ui::Image>() : nullptr;
  if (!image) return;
  icon->transform().localScale = engine::vec3(1.f);
  ui::EnsureRect(*icon).SetAnchoredPosition({0.f, 186.f});
  image->SetSprite("UI_Image/ArmoryIcons/" + row.modelName);
  // Follows SetSprite, since the native size comes from the sprite.
  image->SetNativeSize();
  image->SetColor(Owns(row.name) ? kOwnedTint : kSilhouetteTint);
  GunItems.emplace_back(icon);
}

void ArmoryView::DestroyCards() {
  for (auto& holder : Selects)
    if (engine::GameObject* h = holder.get()) {
      // Out of the grid now; the object itself goes at the end of the frame.
      h->SetActive(false);
      engine::Destroy(h);
    }
  // The subscription ends with the cards, and the cleared id marks that none is held.
  if (CenterOnChild* snap = NowGet.get()) snap->RemoveOnCenter(centerHandler_);
  centerHandler_ = 0;
  GunItems.clear();
  Selects.clear();
}

void ArmoryView::ToHide() {
  DestroyCards();
  SetShown(false);
  open_ = false;
}

// The route of the close image: it resets the home screen's flag and gun displays before hiding.
// ToHide alone leaves the home screen as it is.
void ArmoryView::CloseArmoryView() {
  if (HomeView* home = HomeView::Instance()) {
    home->ArmoryViewIsOpen = false;
    Show(home->gun1, false);
    Show(home->gun2, false);
    Show(home->gun3, false);
  }
  ToHide();
  engine::Log::Info("关闭武器界面");
}

// The row under the centered card, or null when nothing is centered or the index lies outside the
// list. The shared pointer keeps the row alive while a handler calls InitInfo, which clears these
// lists.
std::shared_ptr<GunConfig> ArmoryView::CurrentRow() const {
  const CenterOnChild* snap = NowGet.get();
  if (NowGuns.empty() || !snap || snap->NowIndex < 0) return nullptr;
  const auto index = static_cast<size_t>(snap->NowIndex);
  if (index >= GunconfigList.size()) return nullptr;
  const GunList* slot = GunType == 1 ? &Gun1s : GunType == 2 ? &Gun2s : GunType == 3 ? &Gun3s : &GunconfigList;
  return index < slot->size() ? (*slot)[index] : nullptr;
}

// Redraws the panel from the save and the current row, so handlers change data first and call this
// last. Without a current row the panel keeps what it showed.
void ArmoryView::updateGunUI() {
  const std::shared_ptr<GunConfig> row = CurrentRow();
  if (!row) return;
  const GunConfig& g = *row;
  const bool owned = Owns(g.name);
  const std::shared_ptr<GunConfig> next = NextLevel(g);
  const auto& save = GameDataManager::gameSave;
  const bool slotValid = GunType >= 1 && GunType <= 3;
  // slotValid is tested before the subscript; a GunType of 0 would otherwise turn into a huge
  // index.
  const bool equipped = owned && slotValid && g.id == save.NowHaveGuns[static_cast<size_t>(GunType - 1)];

  Show(GetGun, owned && !equipped);
  Show(GetGunGray, equipped);

  SetText(Txt_FightNum, Util::GetGoldText(static_cast<float>(g.combatPower)));
  SetText(Txt_PowerNum, std::to_string(g.damage));
  SetText(Txt_BulletNum, std::to_string(g.MaxAmmo));
  SetText(Txt_Speed, FormatFloat(g.shootSpeed));

  // An unowned gun shows its purchase price, an owned one the price of its next level. Owned at
  // the top level is left out, as `next` is null there.
  if (!owned || next) {
    const std::string price = Util::GetGoldText(static_cast<float>(owned ? next->price : g.price));
    SetText(Txt_GoldNum, price);
    SetText(Txt_DiamonNum, price);
  }

  Show(MaxLevel, g.Level >= 20);
  SetText(Txt_GunName, g.name);
  ShowStars(g.Level);
  // Chooses the buttons as if the gun were not owned. The owned branch below must come after it,
  // because it overrides that choice with the gold upgrade button.
  ShowHowToGet(g);
  if (owned) {
    Show(HowToGet, false);
    Show(UseDiamon, false);
    Show(Btn_SeeMovie, false);
    Show(UseGold, true);
  }
  // At the last level the gold button has nothing left to buy: it says so instead of
  // keeping the price of whatever was shown before.
  const bool topLevel = owned && !next;
  if (topLevel) SetText(Txt_GoldNum, kTopLevelText);
  if (ui::Button* b = UseGold.get()) b->SetInteractable(!topLevel);
  // With no equip button beside it, the one buy button stands in the middle.
  for (const engine::Component* b :
       {static_cast<engine::Component*>(UseGold.get()), static_cast<engine::Component*>(UseDiamon.get()),
        static_cast<engine::Component*>(Btn_SeeMovie.get())})
    if (b) {
      engine::RectTransform& rt = ui::EnsureRect(*b->gameObject());
      rt.SetAnchoredPosition({owned ? kBuyButtonX : 0.f, rt.anchoredPosition.y});
    }

  // Recolors the centered icon in place, so a gun just bought loses its silhouette without
  // rebuilding the cards.
  const auto index = static_cast<size_t>(NowGet.get() ? NowGet.get()->NowIndex : 0);
  if (index < GunItems.size())
    if (engine::GameObject* icon = GunItems[index].get())
      if (ui::Image* image = icon->GetComponent<ui::Image>()) image->SetColor(owned ? kOwnedTint : kSilhouetteTint);

  // The comparison column shows for owned guns below level 10, while its texts are filled whenever
  // a next level exists.
  const bool nextColumn = owned && g.Level < 10;
  Show(next1, nextColumn);
  Show(next2, nextColumn);
  Show(next3, nextColumn);
  Show(Txt_PowerNum1, nextColumn);
  Show(Txt_Speed2, nextColumn);
  Show(Txt_BulletNum3, nextColumn);
  if (next) {
    SetText(Txt_PowerNum1, std::to_string(next->damage));
    SetText(Txt_Speed2, FormatFloat(next->shootSpeed));
    SetText(Txt_BulletNum3, std::to_string(next->MaxAmmo));
  }
}

// Two levels make one full star, an odd level adds a half step. Level 7 shows three StarL, then
// StarLG, then StarG. Above 10 the count restarts with StarV: level 13 shows StarV first, StarL on
// the other four places, and StarVG on the second place as well.
void ArmoryView::ShowStars(int level) {
  constexpr size_t kStars = 5;
  if (level <= 10) {
    const size_t s = static_cast<size_t>(std::max(0, level) / 2);
    for (size_t i = 0; i < kStars; ++i) {
      Show(StarL, i, i < s);
      Show(StarG, i, i >= s);
      Show(StarLG, i, false);
      Show(StarV, i, false);
      Show(StarVG, i, false);
    }
    if (level % 2 == 1) {
      Show(StarLG, s, true);
      Show(StarL, s, false);
      Show(StarG, s, false);
    }
    return;
  }
  const size_t t = static_cast<size_t>((level - 10) / 2);
  for (size_t i = 0; i < kStars; ++i) {
    Show(StarV, i, i < t);
    Show(StarL, i, i >= t);
    Show(StarG, i, false);
    Show(StarLG, i, false);
    Show(StarVG, i, false);
  }
  if (level % 2 == 1) {
    Show(StarVG, t, true);
    Show(StarV, t, false);
  }
}

void ArmoryView::ShowHowToGet(const GunConfig& g) {
  const auto& save = GameDataManager::gameSave;
  std::string line;
  bool gold = false, diamond = false, video = false;
  switch (g.getMethod) {
    case EGunGetMethod::_1_LiuCheng: break;
    case EGunGetMethod::_2_CheckIn:
      line = "Log in for " + std::to_string(g.price) + " days and you will be rewarded";
      break;
    case EGunGetMethod::_3_Gold: gold = true; break;
    case EGunGetMethod::_4_Diamond: diamond = true; break;
    case EGunGetMethod::_5_GiftPackage: line = "礼包获得"; break;
    case EGunGetMethod::_6_KillMonster:
      // Here `price` is a goal and not an amount of money: a price of 100 with 40 kills shows 60
      // left. The stage case counts down the same way.
      line = "消灭 " + std::to_string(g.price - save.totalKillZombie) + " 只怪物解锁";
      break;
    case EGunGetMethod::_7_ReachStage:
      line = "Unlock after " + std::to_string(g.price - save.currPushLevel) + " levels";
      break;
    // Methods not listed above are treated as video unlocks. Text such as "1/3" means one video
    // watched of the three that `price` asks for.
    default: {
      video = true;
      int watched = 0;
      if (g.id == kVideoGunB)
        watched = save.ArmorySeeMovie[1];
      else if (g.id == kVideoGunA)
        watched = save.ArmorySeeMovie[0];
      else
        engine::Log::Info("错误枪信息" + std::to_string(g.id));
      SetText(Txt_SeeMovie, std::to_string(watched) + "/" + std::to_string(g.price));
      break;
    }
  }
  Show(HowToGet, !line.empty());
  if (!line.empty()) SetText(HowToGet, line);
  Show(UseGold, gold);
  Show(UseDiamon, diamond);
  Show(Btn_SeeMovie, video);
}

// One button with two uses: it unlocks a gun that is not owned, and raises an owned one to its
// next level. At the top level neither branch applies and only the panel is redrawn.
void ArmoryView::PayWithGold() {
  const std::shared_ptr<GunConfig> row = CurrentRow();
  if (row) {
    const GunConfig g = *row;
    auto& save = GameDataManager::gameSave;
    if (!Owns(g.name)) {
      // A balance equal to the price is enough.
      if (save.gold < g.price) {
        if (HintView* hint = HintView::Instance()) hint->ToShow("Not Enough gold");
      } else {
        GameDataManager::UnlockGun(g.name);
        GameDataManager::AddGold(-g.price);
        InitInfo();
      }
    } else if (const std::shared_ptr<GunConfig> next = NextLevel(g)) {
      if (save.gold < next->price) {
        if (HintView* hint = HintView::Instance()) hint->ToShow("Not Enough gold");
      } else {
        GameDataManager::UpgradeGun(g.id, next->id);
        InitInfo();
        // Everything that named the old level follows the new one before the gold
        // write below, so the file never holds an equipped id that is no longer owned.
        if (HasName(save.selectedGunId, next->name)) save.selectedGunId = next->id;
        // A running battle holds its own gun id, so it is moved to the new level along with the
        // save.
        if (GameManager* battle = GameManager::Instance())
          if (GunRuntime* gun = battle->gunRuntime.get())
            if (HasName(gun->gunID, next->name)) gun->gunID = next->id;
        if (GunType >= 1 && GunType <= 3) {
          int& slot = save.NowHaveGuns[static_cast<size_t>(GunType - 1)];
          // Matched by name because the slot still holds the old level's id. If id 5 is upgraded
          // to 6, a slot holding 5 becomes 6, while a slot with another gun is left alone.
          if (HasName(slot, next->name)) slot = next->id;
        }
        GameDataManager::AddGold(-next->price);
      }
    }
  }
  updateGunUI();
}

// Diamonds only unlock here; upgrades go through PayWithGold, whatever method the gun was obtained
// by.
void ArmoryView::PayWithDiamon() {
  if (const std::shared_ptr<GunConfig> row = CurrentRow()) {
    const GunConfig g = *row;
    if (GameDataManager::gameSave.diamond < g.price) {
      if (HintView* hint = HintView::Instance()) hint->ToShow("Not Enough diamonds");
    } else {
      GameDataManager::UnlockGun(g.name);
      GameDataManager::AddDiamond(-g.price);
      InitInfo();
    }
  }
  updateGunUI();
}

void ArmoryView::HaveThisGun() {
  const std::shared_ptr<GunConfig> row = CurrentRow();
  // The equip button only shows for owned guns; never equip one that is not.
  if (row && Owns(row->name) && GunType >= 1 && GunType <= 3) {
    // The slot stores the id of one exact level, which is why an upgrade has to move it.
    GameDataManager::gameSave.NowHaveGuns[static_cast<size_t>(GunType - 1)] = row->id;
    GameDataManager::SaveLocalData();
  }
  updateGunUI();
}

void ArmoryView::SeeMovie() {
  // The answer may come after the view changed cards: it counts for the card then current.
  RewardVideoManager::ShowVideo([] {
    // Looks the view up again instead of capturing `this`, so an answer arriving when no view is
    // registered does nothing.
    if (ArmoryView* view = Instance()) view->SeeMovieSucceeded();
  });
}

void ArmoryView::SeeMovieSucceeded() {
  if (const std::shared_ptr<GunConfig> row = CurrentRow()) {
    auto& save = GameDataManager::gameSave;
    int count = 0;
    // kVideoGunB counts in element 1 and kVideoGunA in element 0, the same pairing ShowHowToGet
    // reads.
    if (row->id == kVideoGunB)
      count = ++save.ArmorySeeMovie[1];
    else if (row->id == kVideoGunA)
      count = ++save.ArmorySeeMovie[0];
    else
      engine::Log::Info("错误枪信息" + std::to_string(row->id));
    // The count is saved below the goal too, so progress adds up over several visits: with a price
    // of 3, the third video unlocks the gun.
    if (count >= row->price) GameDataManager::UnlockGun(row->name);
    GameDataManager::SaveLocalData();
  }
  updateGunUI();
}

// 1 steps to the previous card and 2 to the next, as BindButtons passes them. At either end the
// call returns without wrapping around.
void ArmoryView::ClickMoveGun(int num) {
  CenterOnChild* snap = NowGet.get();
  if (!snap) return;
  int target = 0;
  if (num == 2) {
    target = snap->NowIndex + 1;
    if (target >= static_cast<int>(snap->_childrenPos.size())) return;
  } else if (num == 1) {
    target = snap->NowIndex - 1;
    if (target < 0) return;
  } else {
    return;
  }
  snap->CenterTo(snap->FindClosestPos(snap->_childrenPos[static_cast<size_t>(target)]));
}

void ArmoryView::GetSuperGun() {
  int best = 0;
  ConfigManager& config = ConfigManager::Instance();
  for (int id : GameDataManager::gameSave.myGunsID) {
    const std::shared_ptr<GunConfig> row = config.GetGunConfigByID(id);
    if (!row) continue;
    if (row->Order == 3 && row->damage >= 1) {
      GunSpuer[2] = row->id;
      best = row->damage;
    }
    if (row->Order == 2 && row->damage >= 1) {
      GunSpuer[1] = row->id;
      best = row->damage;
    }
    if (row->Order == 1 && row->damage > best) {
      GunSpuer[0] = row->id;
      best = row->damage;
    }
  }
}

// Ties object names in the template to the handle fields. The strings must match the template
// exactly, including the uneven suffixes 1, 2 and 3 of the comparison texts.
void ArmoryView::BindWidgets(Widgets& w) {
  w("Txt_GunName", Txt_GunName);
  w("Txt_FightNum", Txt_FightNum);
  w("Txt_PowerNum", Txt_PowerNum);
  w("Txt_Speed", Txt_Speed);
  w("Txt_BulletNum", Txt_BulletNum);
  w("Txt_PowerNum1", Txt_PowerNum1);
  w("Txt_Speed2", Txt_Speed2);
  w("Txt_BulletNum3", Txt_BulletNum3);
  w("next1", next1);
  w("next2", next2);
  w("next3", next3);
  w("Txt_GoldNum", Txt_GoldNum);
  w("Txt_DiamonNum", Txt_DiamonNum);
  w("HowToGet", HowToGet);
  w("Txt_SeeMovie", Txt_SeeMovie);
  w("UseGold", UseGold);
  w("UseDiamon", UseDiamon);
  w("GetGun", GetGun);
  w("Btn_SeeMovie", Btn_SeeMovie);
  w("GetGunGray", GetGunGray);
  w("MaxLevel", MaxLevel);
  w("NowGet", NowGet);
  w.Object("ListFather", ListFather);
  w("img_Close", img_Close);
  w("Btn_PrevGun", Btn_PrevGun);
  w("Btn_NextGun", Btn_NextGun);
  // The star rows are read by position in ShowStars, so each must hold its five images in
  // ascending order.
  w.Numbered("StarL", 1, 5, StarL);
  w.Numbered("StarG", 1, 5, StarG);
  w.Numbered("StarLG", 1, 5, StarLG);
  w.Numbered("StarV", 1, 5, StarV);
  w.Numbered("StarVG", 1, 5, StarVG);
}

}  // namespace holdout
