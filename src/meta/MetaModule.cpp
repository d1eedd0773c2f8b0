#include "meta/MetaModule.h"

namespace holdout {

void RegisterMetaModule() {}

}  // namespace holdout
