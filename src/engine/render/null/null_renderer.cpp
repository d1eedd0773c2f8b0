/*
 * Answers a screenshot request without any pixels to save: it logs a warning and returns false.
 */
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace engine {

bool NullRenderer::SaveScreenshot(const std::filesystem::path& file) {
  Log::Warn("screenshot \"" + file.string() + "\" not taken: the headless renderer draws no pixels");
  return false;
}

}  // namespace engine
