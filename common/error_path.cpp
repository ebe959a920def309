#include "common/error_path.h"

namespace kw {

namespace {
// The frame's end routine; none while a program runs on the in-memory platform.
const EndRoutine* end_routine_in_force = nullptr;
}  // namespace

EndRoutineInForce::EndRoutineInForce(EndRoutine routine)
    : routine_(std::move(routine)), previous_(end_routine_in_force) {
  end_routine_in_force = &routine_;
}

EndRoutineInForce::~EndRoutineInForce() {
  end_routine_in_force = previous_;
}

void end_program() {
  if (end_routine_in_force != nullptr) (*end_routine_in_force)();
  throw ProgramEnd{};
}

void run_with_error_path(const ErrorPath& in_force, std::function<void()> body) {
  std::function<void()> next = std::move(body);
  for (;;) {
    try {
      next();
      return;
    } catch (const OperationFailed&) {
      next = in_force;  // a copy: the handler may install another one
      if (!next) return;
    }
  }
}

void ignore_failure(const std::function<void()>& step) {
  try {
    step();
  } catch (const OperationFailed&) {
  }
}

}  // namespace kw
