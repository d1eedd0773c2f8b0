/*
 * Holds the process-wide host pointer; installing replaces it without deleting the former one.
 */
#include "platform/IHostApplication.h"

namespace holdout {
namespace {
IHostApplication* installed = nullptr;
}

IHostApplication* IHostApplication::Current() { return installed; }
void IHostApplication::Install(IHostApplication* host) { installed = host; }

}  // namespace holdout
