// Where the machine stands: the kernel's boot id (or the file that
// KRONWAVE_BOOT_ID names, which stands in for it in tests), the boot time
// clock and the system clock, read together.
#pragma once

#include "common/platform.h"

namespace kw {

MachineMoment read_machine_moment();

}  // namespace kw
