#pragma once
// Start-up of src/data: registers the resets of the folder's process-wide holders (the
// tables and the player state) so that every World starts without the last one's
// data. Called once per process, before any World loads tables or the save, from
// RegisterGameComponents.
namespace holdout {
void RegisterDataModule();
}
