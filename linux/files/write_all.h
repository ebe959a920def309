// Unbuffered writing to a file descriptor, so that output keeps its order
// with the output of child processes.
#pragma once

#include <string_view>

namespace kw {

// Writes all of `text`; false when the descriptor refuses it.
bool write_all(int fd, std::string_view text);

}  // namespace kw
