// The data checker: rules the loaded tables must meet beyond their format (wave
// invariants, row positions, gun families, reward rows), and optionally that every
// resource a row names exists under a resource root. Stateless; reads a loaded
// ConfigManager and never changes it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "data/ConfigManager.h"

namespace holdout {

struct DataCheckOptions {
  bool resources = false;    // also look for every named resource
  std::string resourceRoot;  // where to look; required with `resources`
};

// One line per problem, naming the table, the row and what is wrong; empty when sound.
std::vector<std::string> CheckData(const ConfigManager& config, const DataCheckOptions& options = {});

// `holdout --check-data [--resources]`: loads the tables under `assetRoot`, writes every
// problem (or the load error) to `out`, returns 0 when the data is sound, else 1.
int RunCheckData(const std::string& assetRoot, bool resources, std::ostream& out);

}  // namespace holdout
