#include "meta/MissionView.h"

#include <stdexcept>

#include "data/GameDataManager.h"
#include "data/Util.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/focus.h"
#include "engine/ui/ui.h"
#include "meta/MissionRender.h"
#include "ui/HintView.h"
#include "ui/HomeView.h"
#include "ui/ShowRewardView.h"
#include "ui/ViewPattern.h"

namespace holdout {
namespace {

constexpr const char* kChestPicture = "UI_Image/ShopView/zuanshi2";
constexpr const char* kChestClosed = "UI_Image/Common/chest_diamond";
constexpr const char* kChestOpen = "UI_Image/Common/chest_diamond_open";
// Beyond the left edge by this much, so no rim or shadow peeks in.
constexpr float kOutMargin = 40.f;

engine::Sequence Pulse(engine::GameObject* obj) {
  using engine::Tween;
  engine::Sequence s = engine::Sequence::Create(obj);
  s.Append(Tween::Scale(obj, engine::vec3(1.2f, 1.2f, 1.f), 0.4f))
      .Append(Tween::Scale(obj, engine::vec3(1.f), 0.7f))
      .Append(Tween::Scale(obj, engine::vec3(1.2f, 1.2f, 1.f), 0.4f))
      .Append(Tween::Scale(obj, engine::vec3(1.f), 0.7f))
      .AppendInterval(3.f)
      .SetLoops(-1)
      .SetAutoKill(false);
  return s;
}

// A claimed chest is greyed (the button's disabled look on its picture) and open.
void ShowChest(engine::ui::Button* btn, bool claimed) {
  btn->SetInteractable(!claimed);
  if (auto* picture = dynamic_cast<engine::ui::Image*>(btn->targetGraphic()))
    picture->SetSprite(claimed ? kChestOpen : kChestClosed);
}

// Back to its resting size and held there.
void StopPulse(engine::Sequence& pulse, engine::GameObject* obj) {
  pulse.Rewind();
  if (obj) {
    obj->transform().localScale = engine::vec3(1.f);
    if (obj->rectTransform()) obj->rectTransform()->MarkDirty();
  }
}

// The panel stays shown while slid out of view; out there its focus scope must not
// keep the keys from the home screen.
void HoldKeys(engine::GameObject* view, bool on) {
  if (auto* scope = view->GetComponent<engine::ui::FocusScope>()) scope->SetEnabled(on);
}

}  // namespace

MissionView* MissionView::Instance() { return ViewSlot<MissionView>::Get(); }

void MissionView::Init() {
  HomeView* home = HomeView::Instance();
  if (!home) throw std::runtime_error("MissionView is made under the home screen, which does not exist yet");
  auto* view = InstantiateView<MissionView>("UI/MissionView", home->gameObject(), "MissionView");
  ViewSlot<MissionView>::Set(view);
  view->InstanceInit();
  // Just before the quest button, which (with what follows it) then draws over the panel.
  if (engine::GameObject* quest = home->Btn_Quest ? home->Btn_Quest->gameObject() : nullptr)
    view->gameObject()->SetSiblingIndex(quest->GetSiblingIndex());
}

void MissionView::InstanceInit() {
  engine::GameObject* self = gameObject();
  slide_ = 0.f;
  ApplySlide();
  HoldKeys(self, false);
  // A value tween rather than a fixed start position: the way out is as wide as the
  // screen is at the time, so the panel is out of view on any aspect ratio.
  seq_ViewInOut = engine::Tween::To([this] { return slide_; },
                                    [this](float v) {
                                      slide_ = v;
                                      ApplySlide();
                                    },
                                    1.f, kSlideSeconds, self);
  seq_ViewInOut.SetAutoKill(false);
  seq_ViewInOut.Pause();

  seq_Gife_List.clear();
  for (size_t k = 0; k < giftBtn_List.size(); ++k) {
    engine::ui::Button* btn = giftBtn_List[k].get();
    seq_Gife_List.push_back(btn ? Pulse(btn->gameObject()) : engine::Sequence{});
    if (btn) btn->onClick.AddListener([this, k] { OnClickChest(static_cast<int>(k)); });
  }
  if (engine::ui::Image* bg = img_CloseBG.get())
    engine::ui::PointerListener::Get(bg->gameObject())->onClick = [this](engine::ui::PointerEventData&) {
      SwitchShowOrHide();
    };
}

void MissionView::SwitchShowOrHide() {
  if (isOutside) {
    ToShow();
    seq_ViewInOut.PlayForward();
    isOutside = false;
    setList();
  } else {
    seq_ViewInOut.PlayBackward();
    isOutside = true;
  }
  HoldKeys(gameObject(), !isOutside);
}

void MissionView::ToShow() {
  SetShown(true);
  if (HomeView* home = HomeView::Instance()) home->SetTopLayer();
}

void MissionView::ToHide() {
  SetShown(false);
  if (isOutside) return;  // already out: hiding must not slide it in
  seq_ViewInOut.Rewind();
  slide_ = 0.f;
  ApplySlide();
  isOutside = true;
  HoldKeys(gameObject(), false);
}

void MissionView::setList() {
  GameSave& save = GameDataManager::gameSave;
  if (engine::GameObject* list = list_Mission.get()) {
    Extensions::DestroyAllChilds(list->transform());
    for (size_t i = 0; i < save.missionArray.size(); ++i) {
      const auto& entry = save.missionArray[i];
      if (!entry) continue;
      engine::GameObject* row = engine::Instantiate("UI/Render/MissionRender", list);
      MissionRender* render = row ? row->GetComponent<MissionRender>() : nullptr;
      if (!render) continue;
      render->Init();
      render->SetData(entry, static_cast<int>(i));
    }
  }

  const int claims = save.todayTotalMission;
  if (auto* t = txt_TodayTotal.get())
    t->SetText("Rewards for Daily tasks（" + std::to_string(claims) + "/" + std::to_string(kTrackClaims) + "）");
  if (auto* bar = pb_TodayTotal.get()) bar->SetValue(static_cast<float>(claims) / static_cast<float>(kTrackClaims));

  // A claimed chest is still and greyed until the daily reset clears its flag; the
  // others pulse (again, after a reset during the session).
  for (size_t k = 0; k < giftBtn_List.size() && k < seq_Gife_List.size(); ++k) {
    engine::ui::Button* btn = giftBtn_List[k].get();
    if (!btn) continue;
    const bool claimed = save.totalMissionRewardArray[k];
    ShowChest(btn, claimed);
    if (claimed)
      StopPulse(seq_Gife_List[k], btn->gameObject());
    else if (!seq_Gife_List[k].isPlaying())
      seq_Gife_List[k].Play();
  }
  GameDataManager::SaveLocalData();
}

void MissionView::OnClickChest(int k) {
  if (k < 0 || k >= static_cast<int>(kChestClaims.size())) return;
  GameSave& save = GameDataManager::gameSave;
  const size_t i = static_cast<size_t>(k);
  if (save.totalMissionRewardArray[i]) return;
  if (save.todayTotalMission < kChestClaims[i]) {
    if (ShowRewardView* preview = ShowRewardView::Instance()) preview->ToShow(kChestPicture, ChestText(k));
    return;
  }
  // The flag goes into the same write as the diamonds, so a claim is never paid twice.
  save.totalMissionRewardArray[i] = true;
  GameDataManager::AddDiamond(kChestDiamonds[i]);
  if (i < giftBtn_List.size())
    if (engine::ui::Button* btn = giftBtn_List[i].get()) {
      ShowChest(btn, true);
      if (i < seq_Gife_List.size()) StopPulse(seq_Gife_List[i], btn->gameObject());
    }
  if (HintView* hint = HintView::Instance()) hint->ToShow("Diamond + " + std::to_string(kChestDiamonds[i]));
}

std::string MissionView::ChestText(int k) {
  return "Diamond  X" + std::to_string(kChestDiamonds[static_cast<size_t>(k)]);
}

void MissionView::ApplySlide() {
  engine::GameObject* self = gameObject();
  if (!self) return;
  engine::GameObject* parent = self->parent();
  const float width = parent ? engine::ui::LayoutRect(parent).width : 640.f;
  placedWidth_ = width;
  const float outX = -(width + kOutMargin);
  self->AddRectTransform().SetAnchoredPosition({outX * (1.f - slide_), 0.f});
}

void MissionView::LateUpdate() {
  // A window resized while the panel rests out of view: keep it out of view.
  if (placedWidth_ >= 0.f && isOutside && !seq_ViewInOut.isPlaying()) {
    engine::GameObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    if (parent && engine::ui::LayoutRect(parent).width != placedWidth_) ApplySlide();
  }
}

void MissionView::BindWidgets(Widgets& w) {
  w.Object("list_Mission", list_Mission);
  w("txt_TodayTotal", txt_TodayTotal);
  w("pb_TodayTotal", pb_TodayTotal);
  w("img_CloseBG", img_CloseBG);
  w.Numbered("giftBtn_List", 0, 2, giftBtn_List);
}

}  // namespace holdout
