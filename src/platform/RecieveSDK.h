#pragma once
// A second receiver for host messages: it takes "AdsCallback" (capital A), which no
// host of ours sends, and does nothing with it, so that such a message is not
// reported as unhandled wherever this component sits.
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace holdout {

class RecieveSDK final : public engine::Component {
 public:
  void AdsCallback(const std::string& key) { (void)key; }
  bool OnMessage(std::string_view method, std::string_view text) override {
    if (method != "AdsCallback") return false;
    AdsCallback(std::string(text));
    return true;
  }
};

}  // namespace holdout
