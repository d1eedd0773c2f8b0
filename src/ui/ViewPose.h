#pragma once
// ViewPose: puts the views under its object into one of their states when the
// scene starts, for scenes that show a screen the way a player meets it (the view
// gallery that screenshots and layout checks use), without the screen's own code.
//
// Template settings (names are found anywhere under the pose's object):
//   "activate": ["box_HuanYingLi", ...], "deactivate": [...],
//   "rows": [{"template": "UI/Render/MissionRender", "under": "list_Mission", "count": 5}],
//   "place": [{"name": "img_Reward", "anchoredPosition": [242.5, -395], "scale": [3, 3, 1]},
//             {"name": "CameraParent", "position": [0, 1, 6], "rotation": [0, 0, 0]}],
//   "playVideo": true   (the desktop host's rewarded video starts, as if a screen asked for one)
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace holdout {

class ViewPose final : public engine::Component {
 public:
  struct Rows {
    std::string templatePath;
    std::string under;
    int count = 0;
  };
  std::vector<std::string> activate;
  std::vector<std::string> deactivate;
  std::vector<Rows> rows;
  struct Place {
    std::string name;
    std::optional<engine::vec2> anchoredPosition;
    std::optional<engine::vec3> scale;
    std::optional<engine::vec3> position;  // local, for scene objects
    std::optional<engine::vec3> rotation;  // local Euler angles
  };
  std::vector<Place> place;
  bool playVideo = false;

  void Configure(const nlohmann::json& settings) override;
  void Start() override;
};

}  // namespace holdout
