#pragma once
// The daily check-in screen (template "UI/CheckingView1"): the seven days of the
// cycle with their rewards and marks, the check-in button, the three cumulative
// gun awards and the award panel View2. Its template is saved hidden.
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "ui/WidgetComponent.h"

namespace holdout {

class CheckingView2 : public WidgetComponent {
 public:
  engine::Ref<engine::ui::Button> Btn_Checking;
  engine::Ref<engine::ui::Button> Btn_SuperAwake1;
  engine::Ref<engine::ui::Button> Btn_SuperAwake2;
  engine::Ref<engine::ui::Button> Btn_SuperAwake3;
  engine::ObjectRef Left;
  engine::ObjectRef View2;
  engine::Ref<engine::ui::Text> Txt_2Tital;
  engine::Ref<engine::ui::Text> Txt_Name;
  engine::Ref<engine::ui::Image> Img_Weapen;
  engine::Ref<engine::ui::Button> Btn_2View;
  engine::Ref<engine::ui::Image> img_Close;
  engine::Ref<engine::ui::Image> img_CloseView2;
  std::vector<engine::Ref<engine::ui::Text>> Txt_Day;   // Txt_Day1..Txt_Day7
  std::vector<engine::Ref<engine::ui::Image>> Img_Day;  // Img_Day1..Img_Day7

  static CheckingView2* Instance();
  static void Init();
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets& w) override;
};

}  // namespace holdout
