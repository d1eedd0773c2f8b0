#include "ui/HPHUDRender.h"

#include "ui/ViewPattern.h"

namespace holdout {

HPHUDRender* HPHUDRender::Get() {
  return InstantiateView<HPHUDRender>("UI/Render/HPHUDRender", UiRootObject(), "HPHUDRender");
}

void HPHUDRender::BindWidgets(Widgets& w) {
  w("goAnimation", goAnimation);
  w("txt_Num", txt_Num);
}

}  // namespace holdout
