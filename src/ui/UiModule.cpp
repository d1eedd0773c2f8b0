#include "ui/UiModule.h"

namespace holdout {

void RegisterUiModule() {}

}  // namespace holdout
