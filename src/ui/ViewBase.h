#pragma once
// The common base of most views: a widget component that can bring its object to
// the front of its parent (later children draw over earlier ones and take touches
// first).
#include "ui/WidgetComponent.h"

namespace holdout {

class ViewBase : public WidgetComponent {
 public:
  // Moves the view's object to the last place among its parent's children.
  void SetTopLayer();
};

}  // namespace holdout
