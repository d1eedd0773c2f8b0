// Process-wide holders must not carry one World's state into the next, whichever way
// the first World reached them: the resets are registered by the start-up, not by the
// path that usually fills a holder first (loading the save, creating a singleton).
// Each test runs in a fresh process under ctest, so no earlier test has taken such a
// path on this one's behalf.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/platform/memory.h"
#include "engine/scene3d/renderables.h"
#include "engine/ui/graphic.h"
#include "platform/DesktopHostAnswers.h"
#include "platform/SoundManager.h"
#include "test_world.h"

namespace holdout {
namespace {

class TeardownTest : public testing::TestWorld {};

struct HolderCase {
  const char* what;
  std::function<void()> touch;  // runs in the first World
  std::function<void()> check;  // runs in the next one
};

TEST_F(TeardownTest, NoHolderKeepsTheLastWorldsState) {
  std::shared_ptr<const engine::ui::Sprite> firstSprite;
  int observed = 0;
  const HolderCase cases[] = {
      {"the save, written before it was ever loaded",
       [] {
         GameDataManager::gameSave.gold = 777;
         GameDataManager::gameSave.openSound = false;
         GameDataManager::AddDiamond(5);
       },
       [] {
         EXPECT_EQ(GameDataManager::gameSave.gold, 0);
         EXPECT_EQ(GameDataManager::Diamond(), 0);
         EXPECT_TRUE(GameDataManager::gameSave.openSound);
       }},
      {"the save folder", [] { GameDataManager::SetSaveFolder("/nonexistent/elsewhere"); },
       [this] { EXPECT_EQ(GameDataManager::SaveFilePath(), dataDir() / "GameSave.txt"); }},
      {"the tables", [] { ConfigManager::Instance().LoadAllConfigs(); },
       [] { EXPECT_FALSE(ConfigManager::Instance().loaded()); }},
      {"the desktop host's answers",
       [] {
         DesktopHostAnswers::Instance().SetDefaultAnswer(std::string(DesktopHostAnswers::kNever));
         DesktopHostAnswers::Instance().Queue(std::string(DesktopHostAnswers::kFailure));
       },
       [] {
         EXPECT_FALSE(DesktopHostAnswers::Instance().hasQueued());
         EXPECT_EQ(DesktopHostAnswers::Instance().defaultAnswer(), DesktopHostAnswers::kSuccess);
       }},
      {"the sound manager", [] { SoundManager::Instance().bgmSoundChannel = 3; },
       [] { EXPECT_EQ(SoundManager::Instance().bgmSoundChannel, 0u); }},
      {"the render settings", [] { engine::RenderSettings::Get().fogEnd = 7.f; },
       [] { EXPECT_EQ(engine::RenderSettings::Get().fogEnd, engine::RenderSettings{}.fogEnd); }},
      {"the sprite cache", [&firstSprite] { firstSprite = engine::ui::LoadSprite("UI_Image/NoSuchSprite"); },
       [&firstSprite] { EXPECT_NE(engine::ui::LoadSprite("UI_Image/NoSuchSprite"), firstSprite); }},
      // An observer left behind would read the finished World's locals at the next release.
      {"the freed-memory releases and their observer",
       [&observed] {
         engine::SetFreedMemoryObserver([&observed] { ++observed; });
         engine::ReleaseFreedMemory();
         EXPECT_EQ(observed, 1);
       },
       [&observed] {
         EXPECT_EQ(engine::FreedMemoryReleases(), 0);
         engine::ReleaseFreedMemory();
         EXPECT_EQ(engine::FreedMemoryReleases(), 1);
         EXPECT_EQ(observed, 1);
       }},
  };
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.touch();
    Restart();
    c.check();
  }
}

}  // namespace
}  // namespace holdout
