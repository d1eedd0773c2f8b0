#pragma once
// HudWorld: the battle world of BattleWorld (the first scene launched, sound and
// vibration recorded, today's check-in put away) with a host that takes video
// requests and answers only when the test says so, and taps through the event
// system as a finger's. The screens are driven by their own buttons.
#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "battle_fixture.h"
#include "engine/ui/ui.h"
#include "platform/IHostApplication.h"
#include "ui/TryGunView.h"
#include "ui/UIManager.h"

namespace holdout::testing {

class HudWorld : public BattleWorld {
 protected:
  // Counts the video requests; the test answers them with Answer.
  class QuietHost : public IHostApplication {
   public:
    void Call(std::string_view method, std::span<const HostArg>) override {
      if (method == "showAds") ++requests;
    }
    int requests = 0;
  };

  void SetUp() override {
    BattleWorld::SetUp();
    IHostApplication::Install(&host);
  }

  // The host's answer to the pending video, delivered between frames as a host's is.
  void Answer(const std::string& result) {
    world().SendMessage("GameController", "adsCallback", result);
    Step();
  }
  // A tap at the centre of the object as the layout places it now; false when it is
  // not there to be tapped. Whatever is drawn over it takes the touch.
  bool Tap(engine::GameObject* obj) {
    if (!obj || !obj->activeInHierarchy()) return false;
    const engine::vec2 at = engine::ui::ScreenCenter(obj);
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
    return true;
  }
  bool Tap(engine::Component* c) { return Tap(c ? c->gameObject() : nullptr); }
  template <class T>
  bool Tap(const engine::Ref<T>& widget) {
    return Tap(static_cast<engine::Component*>(widget.get()));
  }
  template <class T>
  static bool Shown(const engine::Ref<T>& widget) {
    return widget && widget->gameObject()->activeInHierarchy();
  }
  using BattleWorld::Shown;
  template <class T>
  static std::string TextOf(const engine::Ref<T>& text) {
    return text ? text->text() : std::string("<none>");
  }
  // An object under the UI root by its path ("BattleView/btn_MiniGun").
  engine::GameObject* Ui(const std::string& path) {
    return engine::ui::FindByPath(UIManager::Instance()->gameObject(), path);
  }
  bool Paused() const { return gm->isGamePaused(); }
  // The save as the file holds it now.
  static nlohmann::json SaveOnDisk() {
    std::ifstream in(GameDataManager::SaveFilePath());
    return nlohmann::json::parse(in);
  }

  QuietHost host;
};

}  // namespace holdout::testing
