#include "linux/failure.h"

#include <unistd.h>

#include <cstring>

#include "common/error_path.h"
#include "linux/write_all.h"

namespace kw {

std::string failure_reason(int error) {
  return error == NOT_A_REGULAR_FILE ? "not a regular file" : std::strerror(error);
}

void fail_operation(std::string_view what, std::string_view subject, int error) {
  std::string text = std::string(what) + " " + std::string(subject) + ": " + failure_reason(error);
  // A missing file is what the program's own message says already.
  if (error != ENOENT) {
    write_all(STDERR_FILENO, std::string(program_invocation_short_name) + ": " + text + "\n");
  }
  operation_failed(text);
}

}  // namespace kw
