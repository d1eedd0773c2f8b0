#pragma once
// A PNG the game wrote, read back for checks of what it shows. Coordinates are the
// image's own (top-left origin, rows down), as a viewer shows the file.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>
#include <stb/stb_image.h>

namespace holdout::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  glm::ivec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

inline std::optional<Picture> LoadPicture(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
  if (!px) return std::nullopt;
  Picture p{w, h, std::vector<unsigned char>(px, px + static_cast<size_t>(w) * h * 3)};
  stbi_image_free(px);
  return p;
}

// Within `tolerance` summed over the three channels.
inline bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance = 30) {
  return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) <= tolerance;
}

}  // namespace holdout::testing
