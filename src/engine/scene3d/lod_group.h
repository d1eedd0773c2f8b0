#pragma once
// LodGroup: marks a figure (a zombie's root) whose small parts may be left out while
// it is seen small. Each frame the scene collector measures the figure's height on
// screen; below `coarseBelowPixels` the figure is coarse, and those of its meshes
// that would cover under a few pixels (engine/render/mesh_detail.h) are not drawn,
// so a near figure always draws every part. It turns full again only above that
// height by `hysteresis` more, so a figure swaying at the threshold does not flicker.
#include "engine/core/component.h"
#include "engine/scene3d/scene_parts.h"

namespace engine {

class LodGroup final : public Component {
 public:
  static constexpr std::uint8_t kKinds = kKindLodGroup;
  float height = 1.8f;  // world units before the object's scale: what is measured
  float coarseBelowPixels = 150.f;
  float hysteresis = 0.15f;  // share of coarseBelowPixels

  // The level for a figure `pixels` tall on screen, given the last one chosen; the
  // one state drawing keeps on a component.
  bool ChooseCoarse(float pixels);
  bool coarse() const { return coarse_; }

  // {"height": 1.8, "coarseBelowPixels": 150, "hysteresis": 0.15}
  void Configure(const nlohmann::json& settings) override;

  // Kept for the scene collector (engine/scene3d/scene_parts.h).
  SceneParts& parts() { return parts_; }

 private:
  bool coarse_ = false;
  SceneParts parts_;
};

}  // namespace engine
