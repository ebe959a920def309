/*
 * Joins what failed, its subject and the reason into one text, writes it to standard error behind
 * the program's short name, and passes the text without that name to operation_failed. The line is
 * written first, since control does not come back from there.
 */
#include "linux/process/failure.h"

#include <unistd.h>

#include <cstring>

#include "common/error_path.h"
#include "linux/files/write_all.h"

namespace kw {

std::string failure_reason(int error) {
  return error == NOT_A_REGULAR_FILE ? "not a regular file" : std::strerror(error);
}

namespace {

std::string failure_text(std::string_view what, std::string_view subject, std::string_view reason) {
  return std::string(what) + " " + std::string(subject) + ": " + std::string(reason);
}

void write_failure_line(const std::string& text) {
  write_all(STDERR_FILENO, std::string(program_invocation_short_name) + ": " + text + "\n");
}

}  // namespace

void fail_operation(std::string_view what, std::string_view subject, int error) {
  std::string text = failure_text(what, subject, failure_reason(error));
  // A missing file is what the program's own message says already.
  if (error != ENOENT) write_failure_line(text);
  operation_failed(text);
}

// No errno comes in here, so the line is written for every reason, a missing file included.
void fail_operation_because(std::string_view what, std::string_view subject,
                            std::string_view reason) {
  std::string text = failure_text(what, subject, reason);
  write_failure_line(text);
  operation_failed(text);
}

}  // namespace kw
