// The current error path: at every moment one handler is in force. A failing
// file, clock or command operation throws OperationFailed; the run goes on in
// the handler in force instead of returning to the step that failed.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace kw {

// Thrown by a platform operation that fails.
struct OperationFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown to end the program at once; caught only by main.
struct ProgramEnd {};

[[noreturn]] inline void end_program() {
  throw ProgramEnd{};
}

// A handler: what the run does after a failing operation. It ends the program
// itself; a handler that returns ends the program too.
using ErrorPath = std::function<void()>;

// Runs `body`. A failing operation anywhere below it continues in the handler
// that `in_force` holds at that moment; a handler may itself install another
// handler and fail again.
void run_with_error_path(const ErrorPath& in_force, std::function<void()> body);

// Runs `step` with a handler of its own that ignores a failure; the caller's
// handler is in force again afterwards.
void ignore_failure(const std::function<void()>& step);

}  // namespace kw
