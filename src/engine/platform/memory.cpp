#include "engine/platform/memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {
int releases = 0;
}  // namespace

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  // 0: keep no pad at the top; the trim also hands back whole free pages inside the heap.
  malloc_trim(0);
#endif
  ++releases;
}

int FreedMemoryReleases() { return releases; }

void ResetFreedMemoryReleases() { releases = 0; }

}  // namespace engine
