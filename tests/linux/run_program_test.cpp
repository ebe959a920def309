#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include "common/error_path.h"
#include "linux/process/linux_platform.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

bool program_ran = false;

// Runs run_program with standard error going to a file; gives what it wrote.
// The program returns or fails: its status is `status`.
std::string standard_error_of(const TempDir& dir, void (*program)(Platform&),
                              ExitStatus status = ExitStatus::done) {
  testing::CapturedStandardError error(dir / "stderr");
  char name[] = "kronwave";
  char* argv[] = {name, nullptr};
  program_ran = false;
  int returned = run_program(1, argv, program);
  EXPECT_EQ(returned, static_cast<int>(status));
  return error.text();
}

class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("KRONWAVE_CLOCK", clock_path.c_str(), 1); }
  void TearDown() override { ::unsetenv("KRONWAVE_CLOCK"); }
  TempDir dir;
  std::string clock_path = dir / "clock";
};

TEST_F(RunProgramTest, ClockFileThatCannotBeUnderstoodEndsBeforeTheProgram) {
  write_text(clock_path, "noon\n");
  std::string error = standard_error_of(
      dir, [](Platform&) { program_ran = true; }, ExitStatus::failed);
  EXPECT_FALSE(program_ran);
  EXPECT_NE(error.find(clock_path), std::string::npos);
  EXPECT_EQ(error.find('\n'), error.size() - 1);
}

// Such as a run lock that another run holds too long.
TEST_F(RunProgramTest, PlatformErrorInTheProgramIsOneLineAndEndsWithItsStatus) {
  std::string error = standard_error_of(
      dir, [](Platform&) { throw PlatformError("gave up waiting"); }, ExitStatus::failed);
  EXPECT_EQ(error, "kronwave: gave up waiting\n");
}

// Runs a program that prints, ends and would print again, with standard
// output going to `output`; returning means the end did not end the process.
void run_past_the_end(const std::string& output) {
  ::dup2(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
  char name[] = "kronwave";
  char* argv[] = {name, nullptr};
  run_program(1, argv, [](Platform& os) {
    os.console.print_line("before the end");
    end_program(ExitStatus::not_understood);
    os.console.print_line("after the end");
  });
  std::_Exit(EXIT_FAILURE);
}

// The end exits the process at once with its status and nothing on standard
// error: what was printed before it is out, nothing after it runs.
TEST_F(RunProgramTest, ProgramEndExitsAtOnceWithItsStatus) {
  std::string output = dir / "stdout";
  EXPECT_EXIT(run_past_the_end(output), ::testing::ExitedWithCode(2), "^$");
  EXPECT_EQ(read_text(output), "before the end\n");
}

TEST_F(RunProgramTest, FailingFileOperationIsOneLineNamingTheFileAndTheReason) {
  static std::string directory;
  directory = dir.path();
  std::string error = standard_error_of(dir, [](Platform& os) {
    ignore_failure([&os] { os.files.append_to_file(directory, "x"); });
    program_ran = true;
  });
  EXPECT_TRUE(program_ran);
  EXPECT_EQ(error, "linux_tests: cannot open " + directory + ": not a regular file\n");
}

TEST_F(RunProgramTest, FailureWithoutErrorPathIsOneLineOnStandardError) {
  static std::string directory;
  directory = dir.path();
  std::string error = standard_error_of(
      dir, [](Platform& os) { os.files.append_to_file(directory, "x"); }, ExitStatus::failed);
  EXPECT_EQ(error, "linux_tests: cannot open " + directory + ": not a regular file\n");
}

TEST_F(RunProgramTest, MissingFileAddsNothingToItsOwnMessage) {
  std::string error = standard_error_of(dir, [](Platform& os) {
    ignore_failure([&os] { os.files.open_for_reading("/nonexistent/x"); });
  });
  EXPECT_EQ(error, "");
}

TEST_F(RunProgramTest, ClosedStandardOutputIsTakenByNullSoNoFileTakesItsPlace) {
  static std::string fest_file;
  fest_file = dir / "fest.txt";
  write_text(fest_file, "01-01-1995 1 New year\r\n");
  EXPECT_TRUE(testing::ends_in_time([] {
    ::close(STDOUT_FILENO);
    char name[] = "wavewarden";
    char* argv[] = {name, nullptr};
    run_program(1, argv, [](Platform& os) {
      std::unique_ptr<InputFile> file = os.files.open_for_reading(fest_file);
      os.console.print_line("New year");
      if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) ::_exit(1);
    });
  }));
  EXPECT_EQ(read_text(fest_file), "01-01-1995 1 New year\r\n");
}

TEST_F(RunProgramTest, OutputToAReaderThatHasGoneStillEndsNormally) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[0]);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(pipe_ends[1], STDOUT_FILENO);
  ::close(pipe_ends[1]);
  std::string error = standard_error_of(dir, [](Platform& os) {
    os.console.print_line("nobody reads this");
    program_ran = true;
  });
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  EXPECT_TRUE(program_ran);
}

}  // namespace
}  // namespace kw
