// The bytes of an open file, read only as far as a bound.
#pragma once

#include <cstddef>
#include <string>

#include "common/platform.h"

namespace kw {

// The first bytes of the file, `limit` at most; the rest is never read.
std::string read_at_most(InputFile& file, std::size_t limit);

}  // namespace kw
