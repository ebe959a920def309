// The error path and the end: a failure runs the handler in force at that
// moment where the operation failed, without unwinding; a step that goes on
// after its own failure gets it back. The end goes with its status to the
// frame's end routine, and with none in force (the in-memory platform) it is
// a ProgramEnd for whoever ran the program.
#include <gtest/gtest.h>

#include <string>

#include "common/error_path.h"

namespace kw {
namespace {

struct EndedBy {
  std::string routine;
  ExitStatus status;
};

// Notes in `trace` when the frame that holds it is left.
struct FrameLeft {
  std::string& trace;
  ~FrameLeft() { trace += "frame left;"; }
};

TEST(ErrorPath, FailureRunsTheHandlerInForceWhereTheOperationFailed) {
  std::string trace;
  ErrorPath in_force;
  EXPECT_THROW(run_with_error_path(in_force,
                                   [&] {
                                     in_force = [&] { trace += "first handler;"; };
                                     in_force = [&] {
                                       trace += "second handler;";
                                       in_force = [&] {
                                         trace += "handler of the handler;";
                                         end_program(ExitStatus::failed);
                                       };
                                       operation_failed("again");
                                     };
                                     FrameLeft frame{trace};
                                     operation_failed("failed");
                                   }),
               ProgramEnd);
  // The handlers ran before the failing frame was left: nothing was unwound
  // on the way to them.
  EXPECT_EQ(trace, "second handler;handler of the handler;frame left;");
}

TEST(ErrorPath, StepThatGoesOnGetsItsFailureBackAndTheHandlerIsInForceAgain) {
  std::string trace;
  ErrorPath in_force = [&] {
    trace += "handler;";
    end_program(ExitStatus::failed);
  };
  EXPECT_THROW(run_with_error_path(in_force,
                                   [&] {
                                     EXPECT_EQ(failure_in([] { operation_failed("disk full"); }),
                                               "disk full");
                                     EXPECT_EQ(failure_in([] {}), std::nullopt);
                                     ignore_failure([] { operation_failed("ignored"); });
                                     trace += "went on;";
                                     operation_failed("failed");
                                   }),
               ProgramEnd);
  EXPECT_EQ(trace, "went on;handler;");
}

TEST(ErrorPath, AStepsHandlerEndsWithItsStep) {
  std::string trace;
  ErrorPath error_path = [&] {
    trace += "run's handler;";
    end_program(ExitStatus::failed);
  };
  EXPECT_THROW(run_with_error_path(error_path,
                                   [&] {
                                     {
                                       HandlerInScope step(error_path, [&] { trace += "step's;"; });
                                       {
                                         HandlerInScope inner(error_path,
                                                              [&] { trace += "inner;"; });
                                       }
                                       EXPECT_THROW(operation_failed("in the step"), ProgramEnd);
                                     }
                                     operation_failed("after the step");
                                   }),
               ProgramEnd);
  EXPECT_EQ(trace, "step's;run's handler;");
}

TEST(ErrorPath, FailureWithoutHandlerUnwindsAndHandlerThatReturnsEndsAsFailed) {
  EXPECT_THROW(operation_failed("nobody handles this"), OperationFailed);
  ErrorPath none;
  EXPECT_THROW(run_with_error_path(none, [] { operation_failed("failed"); }), OperationFailed);

  ErrorPath returning = [] {};
  try {
    run_with_error_path(returning, [] { operation_failed("failed"); });
    ADD_FAILURE() << "the run went on after the handler";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, ExitStatus::failed);
  }
}

TEST(ErrorPath, EndGoesWithItsStatusToTheRoutineInForceAndTheOuterOneIsBackAfterwards) {
  auto ended_by = [](ExitStatus status) -> EndedBy {
    try {
      end_program(status);
    } catch (const EndedBy& end) {
      return end;
    }
  };
  {
    EndRoutineInForce outer([](ExitStatus status) { throw EndedBy{"outer", status}; });
    {
      EndRoutineInForce inner([](ExitStatus status) { throw EndedBy{"inner", status}; });
      EndedBy end = ended_by(ExitStatus::not_understood);
      EXPECT_EQ(end.routine, "inner");
      EXPECT_EQ(end.status, ExitStatus::not_understood);
    }
    EXPECT_EQ(ended_by(ExitStatus::done).routine, "outer");
  }
  try {
    end_program(ExitStatus::failed);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, ExitStatus::failed);
  }
}

}  // namespace
}  // namespace kw
