#pragma once
// The first scene's controller until the battle controller takes its place: it
// runs the start-up steps that exist, once — the config tables, the player save
// (with its resets and minute clock), then UIManager.Init, which creates every
// view. The app runs it right after building the scene, so a failure stops the
// run with its reason; a scene built any other way runs it on its first frame.
#include <string>

#include "engine/core/component.h"

namespace holdout {

class StartupController : public engine::Component {
 public:
  // False (with error) when a step failed; the start-up then stops there. Later
  // calls return the first call's result.
  bool RunStartup(std::string* error = nullptr);
  bool started() const { return ran_; }

  void Start() override;

 private:
  bool ran_ = false;
  bool ok_ = false;
  std::string error_;
};

}  // namespace holdout
