#pragma once
// The loading overlay while a rewarded video is pending: full screen, above every
// view, taking every touch meant for what lies beneath. Created hidden, last, so it
// lies above every other view even before ToShow brings it to the front.
#include "ui/WidgetComponent.h"

namespace holdout {

class LoadingView final : public WidgetComponent {
 public:
  static LoadingView* Instance();
  static void Init();
  void InstanceInit() {}
  // Active, and to the front of the UI root.
  void ToShow();
  void ToHide();

 protected:
  void BindWidgets(Widgets&) override {}
};

}  // namespace holdout
