// The error path and the end: a failure continues in the handler in force at
// that moment; the end goes to the frame's end routine, and with none in force
// (the in-memory platform) it is a ProgramEnd for whoever ran the program.
#include <gtest/gtest.h>

#include <string>

#include "common/error_path.h"

namespace kw {
namespace {

struct EndedBy {
  std::string routine;
};

TEST(ErrorPath, FailureContinuesInTheHandlerInForceThen) {
  std::string trace;
  ErrorPath in_force;
  run_with_error_path(in_force, [&] {
    in_force = [&] { trace += "first handler;"; };
    ignore_failure([] { throw OperationFailed("ignored"); });
    trace += "after ignored failure;";
    in_force = [&] {
      trace += "second handler;";
      in_force = [&] { trace += "handler of the handler;"; };
      throw OperationFailed("again");
    };
    throw OperationFailed("failed");
  });
  EXPECT_EQ(trace, "after ignored failure;second handler;handler of the handler;");
}

TEST(ErrorPath, EndGoesToTheRoutineInForceAndTheOuterOneIsBackAfterwards) {
  EXPECT_THROW(end_program(), ProgramEnd);
  {
    EndRoutineInForce outer([] { throw EndedBy{"outer"}; });
    {
      EndRoutineInForce inner([] { throw EndedBy{"inner"}; });
      try {
        end_program();
      } catch (const EndedBy& end) {
        EXPECT_EQ(end.routine, "inner");
      }
    }
    try {
      end_program();
    } catch (const EndedBy& end) {
      EXPECT_EQ(end.routine, "outer");
    }
  }
  EXPECT_THROW(end_program(), ProgramEnd);
}

TEST(ErrorPath, EndInsideAHandlerIsNoFailure) {
  std::string trace;
  ErrorPath in_force = [&] {
    trace += "handler;";
    end_program();
  };
  EXPECT_THROW(run_with_error_path(in_force, [] { throw OperationFailed("failed"); }), ProgramEnd);
  EXPECT_EQ(trace, "handler;");
}

}  // namespace
}  // namespace kw
