// How the Linux layer reports a failing file or clock operation: one line on
// standard error that names the file (or the clock) and the system's reason,
// so that a user can tell a full disk from a missing file, then the error
// path in force. Standard output is left as it is.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

namespace kw {

// What errno holds after a file of another kind than a regular one was
// refused.
inline constexpr int NOT_A_REGULAR_FILE = EINVAL;

// The system's reason for `error`, as a user reads it.
std::string failure_reason(int error);

// "PROGRAM: WHAT SUBJECT: REASON" on standard error, unless the reason is
// only that the file does not exist, then operation_failed with the same text.
[[noreturn]] void fail_operation(std::string_view what, std::string_view subject, int error);

// "PROGRAM: WHAT SUBJECT: REASON" on standard error, then operation_failed
// with the same text, for a reason that is no errno of the system's.
[[noreturn]] void fail_operation_because(std::string_view what, std::string_view subject,
                                         std::string_view reason);

}  // namespace kw
