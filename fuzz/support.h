// What the fuzz targets share: scratch folders, the source tree's shipped files, and
// a log that keeps quiet.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "fuzz/targets.h"

namespace holdout::fuzz {

std::filesystem::path SourceDir();
std::filesystem::path StagedAssets();
// An empty folder of this process, memory-backed where possible; removed at exit.
std::filesystem::path ScratchDir(const std::string& tag);
std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, std::string_view bytes);
// Once per process: log off and no capture (the targets run millions of inputs), and
// the game's registrations.
void PrepareProcess();

}  // namespace holdout::fuzz
