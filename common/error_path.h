// The current error path: at every moment one handler is in force. A failing
// file, clock or command operation calls operation_failed(), which runs the
// handler in force at once, where the operation failed: a handler that ends
// the program ends it there, and nothing is unwound. Only a step that goes
// on after a failure of its own (failure_in, ignore_failure) unwinds: while
// it runs no handler is in force, and the failure comes back to it as
// OperationFailed.
//
// Ending the program is not a failure: end_program() hands over, with the
// run's exit status, to the end routine that the running frame has put in
// force, which does not return.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/exit_status.h"

namespace kw {

// A failing operation with no handler in force: unwinds to whoever catches it.
struct OperationFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How the running frame ends the program; it does not return.
using EndRoutine = std::function<void(ExitStatus)>;

// Puts `routine` in force for end_program() while this value lives; the
// routine in force before is back afterwards.
class EndRoutineInForce {
 public:
  explicit EndRoutineInForce(EndRoutine routine);
  ~EndRoutineInForce();
  EndRoutineInForce(const EndRoutineInForce&) = delete;
  EndRoutineInForce& operator=(const EndRoutineInForce&) = delete;

 private:
  EndRoutine routine_;
  const EndRoutine* previous_;
};

// Thrown by end_program() where no end routine is in force (a program run on
// the in-memory platform); caught by whoever ran the program.
struct ProgramEnd {
  ExitStatus status;
};

// Ends the program at once with `status` through the end routine in force.
[[noreturn]] void end_program(ExitStatus status);

// A handler: what the run does after a failing operation. It ends the
// program itself; a handler that returns ends it as failed.
using ErrorPath = std::function<void()>;

// A step's handler: `handler` is in `error_path` while this value lives, and
// the handler there before is back when the step ends. A handler that ends
// the program ends it where the operation failed, and nothing is put back.
//
//   HandlerInScope on_failure(state.error_path, [&state] { on_config_damaged(state); });
class HandlerInScope {
 public:
  HandlerInScope(ErrorPath& error_path, ErrorPath handler);
  ~HandlerInScope();
  HandlerInScope(const HandlerInScope&) = delete;
  HandlerInScope& operator=(const HandlerInScope&) = delete;

 private:
  ErrorPath& error_path_;
  ErrorPath before_;
};

// Runs `body` with `in_force` as the error path: a failing operation anywhere
// below it continues in the handler that `in_force` holds at that moment; a
// handler may itself install another handler and fail again.
void run_with_error_path(const ErrorPath& in_force, const std::function<void()>& body);

// What a failing operation does: runs the handler in force, or, with none in
// force, throws OperationFailed with `reason`.
[[noreturn]] void operation_failed(std::string_view reason);

// Puts the error path `in_force` in force while this value lives; with none
// (nullptr), a failing operation throws OperationFailed. The error path in
// force before is back afterwards, however the scope is left.
class ErrorPathInForce {
 public:
  explicit ErrorPathInForce(const ErrorPath* in_force);
  ~ErrorPathInForce();
  ErrorPathInForce(const ErrorPathInForce&) = delete;
  ErrorPathInForce& operator=(const ErrorPathInForce&) = delete;

 private:
  const ErrorPath* previous_;
};

// Runs `step` with no handler in force, so that a failure in it comes back
// here: its reason, or nothing when the step succeeded. The caller's handler
// is in force again afterwards.
template <typename Step>
std::optional<std::string> failure_in(Step&& step) {
  ErrorPathInForce going_on_here(nullptr);
  try {
    step();
  } catch (const OperationFailed& failure) {
    return failure.what();
  }
  return std::nullopt;
}

// Runs `step`; a failure in it is ignored.
template <typename Step>
void ignore_failure(Step&& step) {
  (void)failure_in(step);
}

}  // namespace kw
