#pragma once
// A view that can be shown and hidden through an interface. Only the currency bar
// implements it; nothing calls views through it.
namespace holdout {

class IView {
 public:
  virtual ~IView() = default;
  virtual void ToShow() = 0;
  virtual void ToHide() = 0;
};

}  // namespace holdout
