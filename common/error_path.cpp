#include "common/error_path.h"

#include <utility>

namespace kw {

namespace {
// The frame's end routine; none while a program runs on the in-memory platform.
const EndRoutine* end_routine_in_force = nullptr;
// The run's error path while run_with_error_path runs its body; none inside
// failure_in.
const ErrorPath* error_path_in_force = nullptr;
}  // namespace

ErrorPathInForce::ErrorPathInForce(const ErrorPath* in_force)
    : previous_(std::exchange(error_path_in_force, in_force)) {}

ErrorPathInForce::~ErrorPathInForce() {
  error_path_in_force = previous_;
}

HandlerInScope::HandlerInScope(ErrorPath& error_path, ErrorPath handler)
    : error_path_(error_path), before_(std::exchange(error_path, std::move(handler))) {}

HandlerInScope::~HandlerInScope() {
  error_path_ = std::move(before_);
}

EndRoutineInForce::EndRoutineInForce(EndRoutine routine)
    : routine_(std::move(routine)), previous_(end_routine_in_force) {
  end_routine_in_force = &routine_;
}

EndRoutineInForce::~EndRoutineInForce() {
  end_routine_in_force = previous_;
}

void end_program(ExitStatus status) {
  if (end_routine_in_force != nullptr) (*end_routine_in_force)(status);
  throw ProgramEnd{status};
}

void run_with_error_path(const ErrorPath& in_force, const std::function<void()>& body) {
  ErrorPathInForce scope(&in_force);
  body();
}

void operation_failed(std::string_view reason) {
  if (error_path_in_force == nullptr || !*error_path_in_force) {
    throw OperationFailed(std::string(reason));
  }
  ErrorPath handler = *error_path_in_force;  // a copy: the handler may install another one
  handler();
  end_program(ExitStatus::failed);
}

}  // namespace kw
