#include "test_world.h"

#include <atomic>
#include <cstdlib>
#include <random>

#include <unistd.h>

namespace holdout::testing {

namespace {
// Mesa's software rasteriser in every test process and every game it starts, whatever
// GPU the host has, so that pixel tolerances hold everywhere.
const bool kSoftwareGl = [] {
  ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  return true;
}();
}  // namespace

std::filesystem::path MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::temp_directory_path() /
                   ("holdout-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

engine::WorldOptions TestWorld::Options() {
  engine::WorldOptions o;
  o.assetRoot = AssetRoot();
  o.dataDir = dataDir_;
  o.seed = 12345;
  return o;
}

void TestWorld::SetUp() {
  engine::Log::Init({engine::LogLevel::Warn, {}, true});
  engine::Log::ClearCapture();
  RegisterGameComponents();
  dataDir_ = MakeTempDir("test");
  world_ = std::make_unique<engine::World>(Options());
}

void TestWorld::Restart() {
  world_.reset();
  world_ = std::make_unique<engine::World>(Options());
}

void TestWorld::TearDown() {
  world_.reset();
  std::error_code ec;
  std::filesystem::remove_all(dataDir_, ec);
}

}  // namespace holdout::testing
