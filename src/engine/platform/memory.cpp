#include "engine/platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <utility>

namespace engine {
namespace {
int releases = 0;
std::function<void()> observer;
}  // namespace

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  // 0: keep no pad at the top; the trim also hands back whole free pages inside the heap.
  malloc_trim(0);
#endif
  ++releases;
  if (observer) observer();
}

int FreedMemoryReleases() { return releases; }

void SetFreedMemoryObserver(std::function<void()> fn) { observer = std::move(fn); }

void ResetFreedMemoryReleases() {
  releases = 0;
  observer = {};
}

}  // namespace engine
