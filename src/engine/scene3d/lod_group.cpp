/*
 * Switches a figure between coarse and full by its pixel height and reads the thresholds from
 * JSON.
 */
#include "engine/scene3d/lod_group.h"

#include "engine/resources/json_util.h"

namespace engine {

bool LodGroup::ChooseCoarse(float pixels) {
  // With the defaults it turns coarse below 150, then full from about 172.5.
  coarse_ = coarse_ ? pixels < coarseBelowPixels * (1.f + hysteresis) : pixels < coarseBelowPixels;
  return coarse_;
}

void LodGroup::Configure(const nlohmann::json& s) {
  height = json::Float(s, "height", height);
  coarseBelowPixels = json::Float(s, "coarseBelowPixels", coarseBelowPixels);
  hysteresis = json::Float(s, "hysteresis", hysteresis);
}

}  // namespace engine
