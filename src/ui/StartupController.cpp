/*
 * Runs the data layer and then the views at most once, and remembers the outcome for later
 * callers.
 */
#include "ui/StartupController.h"

#include <exception>
#include <stdexcept>

#include "data/DataStartup.h"
#include "engine/core/log.h"
#include "ui/UIManager.h"

namespace holdout {

bool StartupController::RunStartup(std::string* error) {
  if (!ran_) {
    // Set before the steps run, so a failed start-up is not tried again, and Start does nothing
    // after an explicit run.
    ran_ = true;
    ok_ = StartDataLayer(&error_);
    if (ok_) {
      try {
        if (UIManager* ui = UIManager::Instance())
          ui->Init();
        else
          engine::Log::Warn("no UI root (UIManager) in this World; no views are made");
      } catch (const std::exception& e) {
        ok_ = false;
        error_ = e.what();
        engine::Log::Error(error_);
      }
    }
  }
  if (!ok_ && error) *error = error_;
  return ok_;
}

void StartupController::Start() {
  if (ran_) return;
  std::string error;
  if (!RunStartup(&error)) throw std::runtime_error("the game did not start: " + error);
}

}  // namespace holdout
