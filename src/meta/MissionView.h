#pragma once
// The daily-missions panel: a child of the home screen, placed just before its
// quest button so that the button stays drawn over it. It slides in from the left
// and back out (staying active, off screen, while out). Rows (MissionRender) go
// under list_Mission and are rebuilt at every slide in and after every claim; the
// reward track below them counts today's claims toward three diamond chests.
#include <array>
#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class MissionView final : public WidgetComponent {
 public:
  // The reward track: claims it spans, and per chest the claims that open it and its diamonds.
  static constexpr int kTrackClaims = 50;
  static constexpr std::array<int, 3> kChestClaims{12, 25, 50};
  static constexpr std::array<int, 3> kChestDiamonds{200, 500, 1000};
  static constexpr float kSlideSeconds = 0.5f;

  engine::ObjectRef list_Mission;
  engine::Ref<engine::ui::Text> txt_TodayTotal;
  engine::Ref<engine::ui::Slider> pb_TodayTotal;
  engine::Ref<engine::ui::Image> img_CloseBG;
  std::vector<engine::Ref<engine::ui::Button>> giftBtn_List;  // giftBtn_List0..giftBtn_List2
  std::vector<engine::Sequence> seq_Gife_List;                // one pulse per chest, same order
  engine::Tween seq_ViewInOut;                                // the slide in (forward) and out (backward)
  bool isOutside = true;

  static MissionView* Instance();
  static void Init();
  void InstanceInit();
  // In when out, out when in.
  void SwitchShowOrHide();
  // Activates the panel and brings the home screen to the front (the slide is SwitchShowOrHide's).
  void ToShow();
  // Deactivates the panel and puts it back out of view at once.
  void ToHide();
  // Rebuilds the rows from today's missions and redraws the reward track.
  void setList();

  // A tap on chest k: claims it when open, previews it when not, nothing once claimed.
  void OnClickChest(int k);

  void LateUpdate() override;

 protected:
  void BindWidgets(Widgets& w) override;

 private:
  // Puts the panel where the slide's progress says: 0 out of view to the left, 1 in place.
  void ApplySlide();
  static std::string ChestText(int k);

  float slide_ = 0.f;
  float placedWidth_ = -1.f;
};

}  // namespace holdout
