// Start-up of the data layer: the balance tables, then the player save (with its due
// resets and the minute clock), and the automation dump's "save" section. Call once
// per World, after the World (resources, data folder, device clock) exists.
#pragma once

#include <string>

namespace holdout {

// False (with error) when the tables do not load: the start-up must stop. A save that
// cannot be written does not stop it: that is logged and kept in
// GameDataManager::LastSaveError().
bool StartDataLayer(std::string* error);

}  // namespace holdout
