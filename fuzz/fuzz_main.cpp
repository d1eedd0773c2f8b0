// One libFuzzer harness: the target named at build time (HOLDOUT_FUZZ_HARNESS).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const holdout::fuzz::Target target = holdout::fuzz::FindTarget(HOLDOUT_FUZZ_HARNESS);
  target(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
