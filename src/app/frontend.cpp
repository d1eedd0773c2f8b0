#include "app/frontend.h"

#include "engine/render/renderer.h"

namespace holdout {
namespace {

class NullFrontend final : public Frontend {
 public:
  NullFrontend(glm::ivec2 screen, std::filesystem::path dataDir) {
    platform_ = std::make_unique<engine::NullPlatform>(screen, std::move(dataDir));
  }
  void AttachRenderer(engine::World& world) override { world.AddSystem<engine::NullRenderer>(); }
  bool drawsPixels() const override { return false; }
};

}  // namespace

std::unique_ptr<Frontend> Frontend::Create(const FrontendRequest& request, std::string* note) {
  if (request.window || request.offscreenPixels) {
    if (note) *note = "this build has no window or GL backend; running headless with the null renderer";
  }
  return std::make_unique<NullFrontend>(request.screen, request.dataDir);
}

}  // namespace holdout
