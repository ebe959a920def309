// The current error path: at every moment one handler is in force. A failing
// file, clock or command operation throws OperationFailed; the run goes on in
// the handler in force instead of returning to the step that failed.
//
// Ending the program is not a failure: end_program() hands over to the end
// routine that the running frame has put in force, which does not return.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace kw {

// Thrown by a platform operation that fails.
struct OperationFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How the running frame ends the program; it does not return.
using EndRoutine = std::function<void()>;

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
struct ProgramEnd {};

// Ends the program at once through the end routine in force.
[[noreturn]] void end_program();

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
