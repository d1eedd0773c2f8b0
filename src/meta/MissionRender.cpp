#include "meta/MissionRender.h"

#include <algorithm>
#include <string>

#include "battle/GameManager.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/game_object.h"
#include "engine/ui/pointer_listener.h"
#include "meta/MissionView.h"
#include "platform/SoundManager.h"
#include "ui/HomeView.h"

namespace holdout {
namespace {

constexpr const char* kButtonGo = "UI_Image/MissionView/btn1";
constexpr const char* kButtonDone = "UI_Image/MissionView/btn2";

std::string NameOf(const MissionConfig& m) {
  const std::string n = std::to_string(m.totalProgress);
  switch (m.type) {
    case EMissionType::_1_KillMonster: return "Defeat " + n + " zombies ";
    case EMissionType::_2_PassChapter: return "Play " + n + " time(s)";
    case EMissionType::_3_UseCombatItem: return "Use " + n + " item(s)";
    case EMissionType::_4_Revive: return "Revive " + n + " time(s)";
    case EMissionType::_5_SeeVideo: return "Watch " + n + " ad(s)";
  }
  return {};
}

}  // namespace

int* MissionRender::CounterOf(GameSave& save, EMissionType type) {
  switch (type) {
    case EMissionType::_1_KillMonster: return &save.killMonsterCount;
    case EMissionType::_2_PassChapter: return &save.passChapterCount;
    case EMissionType::_3_UseCombatItem: return &save.useCombatItemCount;
    case EMissionType::_4_Revive: return &save._reviveCount;
    case EMissionType::_5_SeeVideo: return &save.seeVideoCount;
  }
  return nullptr;
}

void MissionRender::Init() {
  if (engine::ui::Image* button = img_Mission.get())
    engine::ui::PointerListener::Get(button->gameObject())->onClick = [this](engine::ui::PointerEventData&) {
      OnClickMission();
    };
}

void MissionRender::SetData(std::shared_ptr<MissionConfig> data, int position) {
  if (!data) return;
  index = position;
  missionType = data->type;
  MissionConfig& m = *data;
  if (auto* t = txt_Name.get()) t->SetText(NameOf(m));
  if (int* counter = CounterOf(GameDataManager::gameSave, m.type))
    m.currProgress = std::clamp(*counter, 0, std::max(m.totalProgress, 0));
  if (auto* t = txt_Reward.get()) t->SetText("×" + std::to_string(m.reward));
  RewardNum = m.reward;
  MissionItem = data;
  if (auto* t = txt_Progress.get()) t->SetText(std::to_string(m.currProgress) + "/" + std::to_string(m.totalProgress));
  if (auto* bar = pb_Mission.get())
    bar->SetValue(m.totalProgress > 0 ? static_cast<float>(m.currProgress) / static_cast<float>(m.totalProgress) : 1.f);

  // A claimed mission still shown is the last step of its chain: it reads as taken
  // for the rest of the day, whatever its counter does meanwhile.
  std::string sprite = kButtonGo, label = "Go";
  if (m.isGetReward) {
    sprite = kButtonDone;
    label = "已领取";
  } else if (m.currProgress == m.totalProgress) {
    label = "Claim";
  }
  if (auto* bg = img_BGMission.get()) bg->SetSprite(sprite);
  if (auto* t = txt_Des.get()) t->SetText(label);
}

void MissionRender::OnClickMission() {
  if (!MissionItem) return;
  const MissionConfig& m = *MissionItem;
  if (m.isGetReward) return;
  if (m.currProgress != m.totalProgress) {
    if (MissionView* panel = MissionView::Instance()) panel->ToHide();
    SoundManager::Instance().PlaySound(SoundManager::StartGame);
    if (GameManager* gm = GameManager::Instance()) gm->LoadChapterConfig();
    return;
  }
  Claim();
}

void MissionRender::Claim() {
  GameSave& save = GameDataManager::gameSave;
  const std::shared_ptr<MissionConfig> claimed = MissionItem;
  claimed->isGetReward = true;
  save.todayTotalMission += 1;

  // The next step is the chain's row at the claimed Level (Levels count from 1); the
  // last step of a chain has none and stays in place, claimed.
  const auto chain = ConfigManager::Instance().GetMissionArrayByType(claimed->type);
  const size_t next = claimed->Level > 0 ? static_cast<size_t>(claimed->Level) : chain.size();
  if (next < chain.size() && chain[next] && index >= 0 && static_cast<size_t>(index) < save.missionArray.size()) {
    // Rows are the table's own; one met on an earlier day may still carry that day's flag.
    chain[next]->isGetReward = false;
    save.missionArray[static_cast<size_t>(index)] = chain[next];
  }
  // What went beyond the target carries over to the next step.
  if (int* counter = CounterOf(save, claimed->type)) *counter = std::max(0, *counter - claimed->totalProgress);

  // One write holds the claim and its diamonds.
  GameDataManager::AddDiamond(RewardNum);
  if (MissionView* panel = MissionView::Instance()) panel->setList();
  if (HomeView* home = HomeView::Instance()) home->CheckRedPoint_Mission();
}

void MissionRender::BindWidgets(Widgets& w) {
  w("img_Mission", img_Mission);
  w("img_BGMission", img_BGMission);
  w("txt_Des", txt_Des);
  w("txt_Name", txt_Name);
  w("txt_Reward", txt_Reward);
  w("txt_Progress", txt_Progress);
  w("pb_Mission", pb_Mission);
  w("img_DiamondReward", img_DiamondReward);
}

}  // namespace holdout
