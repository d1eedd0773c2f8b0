#pragma once
// Giving freed heap memory back to the system. After a large teardown (a battle's
// zombies, a map) the freed blocks sit below blocks still in use, so the allocator
// cannot shrink the heap by itself and the process stays resident at the largest
// footprint it has reached. Releasing costs a fraction of a millisecond on a heap the
// game's size and the pages fault back in as they are used again: call it where a
// large part of the heap has just been freed and the next frames are quiet, not per frame.
#include <functional>

namespace engine {

// Returns the pages of free heap memory to the system (a no-op where the C library
// offers no way to).
void ReleaseFreedMemory();
// Releases since the last World teardown.
int FreedMemoryReleases();
// Runs right after every release, until replaced or cleared ({}): for figures that
// must be read between battles, when the last one is gone and the next not yet built.
void SetFreedMemoryObserver(std::function<void()> observer);
// Called at World teardown (registered by the engine's start-up): the count back to
// zero, the observer cleared.
void ResetFreedMemoryReleases();

}  // namespace engine
