#include "common/error_path.h"

namespace kw {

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
