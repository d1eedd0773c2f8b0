#pragma once
// TestWorld: a headless World on the staged resource root, stepped at a fixed
// 1/60 s, after the start-up every run makes (RegisterGameComponents: engine and
// game component types, and the resets of every process-wide holder). Each test gets
// a fresh World (and so fresh singletons) and its own temporary data folder, removed
// afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/register_game.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace holdout::testing {

inline constexpr double kStep = 1.0 / 60.0;

inline std::filesystem::path AssetRoot() { return HOLDOUT_ASSET_ROOT; }
inline std::filesystem::path FixturesDir() { return HOLDOUT_FIXTURES; }

// Makes a unique empty folder under the system temp dir; removed by the owner.
std::filesystem::path MakeTempDir(const std::string& tag);

class TestWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  engine::World& world() { return *world_; }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Frame(kStep);
  }
  // Steps whole frames until at least `seconds` of game time have passed.
  void StepSeconds(double seconds) {
    const std::int64_t frames = static_cast<std::int64_t>(seconds / kStep + 0.5);
    for (std::int64_t i = 0; i < frames; ++i) world_->Frame(kStep);
  }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // Replaces the World, e.g. to start the game again on the same data folder.
  void Restart();
  virtual engine::WorldOptions Options();

 private:
  std::unique_ptr<engine::World> world_;
  std::filesystem::path dataDir_;
};

}  // namespace holdout::testing
