#pragma once
// The engine demo the executable runs until the game is wired in: a few spinning
// objects, a repeating timer and a routine, proof that the frame, the clocks and
// the loop work. Its objects live in the World; this handle only reads them and
// may be dropped at any time.
#include <string>

#include "engine/core/world.h"

namespace holdout {

class DemoScene {
 public:
  static constexpr std::int64_t kHeadlessFrames = 180;

  explicit DemoScene(engine::World& world);
  // One line: frames, game time, objects, timer calls, routine steps, a spinner's yaw.
  std::string Summary() const;

 private:
  engine::World& world_;
  engine::ObjectRef root_;
};

}  // namespace holdout
