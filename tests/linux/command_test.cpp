/*
 * Follows a DOS-style command line from the program's arguments to its run on Linux. The text
 * functions strip the interpreter prefix, recognise the built-in type command and find
 * redirections into the scratch file "test". The fixture then runs whole lines through LinuxSystem
 * in a temporary directory, with standard output caught in a file. Several tests put a link, a
 * FIFO or a user's own file under the scratch name and check what is left untouched.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "common/error_path.h"
#include "linux/files/files.h"
#include "linux/process/command_line.h"
#include "linux/process/system.h"
#include "tests/linux/temp_dir.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace kw {
namespace {

using testing::exists;
using testing::InDirectory;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// A prefix is matched in either case, with or without ".COM", but only at the very start and with
// single blanks, and is stripped again while one remains. Lines that differ, such as one with two
// blanks, come back unchanged.
TEST(CommandLine, InterpreterPrefixesComeOffOneAfterTheOther) {
  struct Case {
    const char* line;
    const char* rest;
  };
  for (const Case& c :
       {Case{"Command /c bootgate /dis > test", "bootgate /dis > test"},
        Case{"COMMAND.COM /C echo hi", "echo hi"},
        Case{"command /c command.com /c type x", "type x"}, Case{"command  /c x", "command  /c x"},
        Case{" command /c x", " command /c x"}, Case{"echo command /c x", "echo command /c x"},
        Case{"commandx /c y", "commandx /c y"}, Case{"command /cx", "command /cx"}}) {
    EXPECT_EQ(without_interpreter_prefixes(c.line), c.rest) << c.line;
  }
}

// The word must be followed by a space; a tab, a path in front or a leading blank leaves the line
// to the shell.
TEST(CommandLine, TypeFollowedByBlankIsTheBuiltInDisplay) {
  EXPECT_EQ(typed_file_name("TYPE  C:\\fest.txt"), "C:\\fest.txt");
  EXPECT_EQ(typed_file_name("Type notes.txt"), "notes.txt");
  for (const char* line :
       {"type", "typed x", "echo type x", "/bin/type x", "type\tnotes", " type x"}) {
    EXPECT_EQ(typed_file_name(line), std::nullopt) << line;
  }
}

// Each span is the offset and length of the file name alone, without the operator or "./": in
// "bootgate /dis > test" the name starts at 16 and is 4 long.
TEST(CommandLine, RedirectionsIntoTheScratchFileAreFound) {
  struct Case {
    const char* line;
    std::vector<TextSpan> spans;
  };
  for (const Case& c :
       {Case{"bootgate /dis > test", {{16, 4}}}, Case{"x >TEST", {{3, 4}}},
        Case{"x >> Test; y 2>test", {{5, 4}, {15, 4}}}, Case{"x > ./test", {{6, 4}}},
        Case{"x > tests", {}}, Case{"test > out", {}}, Case{"x 2>&1", {}}}) {
    EXPECT_EQ(scratch_redirections(c.line), c.spans) << c.line;
  }
}

// Here the result is the offset of the ">" itself, 14 in the first case. Only a plain ">" of
// standard output that ends the line counts, trailing blanks aside; appending, "2>", "&>" and ">|"
// do not.
TEST(CommandLine, ClosingRedirectionIntoTheScratchFileIsFound) {
  struct Case {
    const char* line;
    std::optional<std::size_t> at;
  };
  for (const Case& c :
       {Case{"bootgate /dis > test", 14}, Case{"x >TEST  ", 2}, Case{"x > ./test", 2},
        Case{"x > test; y", std::nullopt}, Case{"x >> test", std::nullopt},
        Case{"x 2> test", std::nullopt}, Case{"x &> test", std::nullopt},
        Case{"x >| test", std::nullopt}, Case{"x > tests", std::nullopt},
        Case{"x > out", std::nullopt}, Case{"test", std::nullopt}}) {
    EXPECT_EQ(closing_scratch_redirection(c.line), c.at) << c.line;
  }
}

// The program name is left out and the rest joined with one blank, while blanks inside an argument
// stay. Only ASCII letters change case, so the bytes of "ä" pass through whole.
TEST(CommandTail, ArgumentsJoinedLeadingBlanksOffLettersUpperCased) {
  struct Case {
    std::vector<const char*> args;
    const char* tail;
  };
  for (const Case& c :
       {Case{{"kw", "/t", "?"}, "/T ?"}, Case{{"kw", "/t ?"}, "/T ?"},
        Case{{"kw", "  -krw  x"}, "-KRW  X"}, Case{{"kw"}, ""}, Case{{"kw", "ä-s"}, "ä-S"}}) {
    // No null pointer closes this array, so the count alone must bound the reading.
    std::vector<char*> argv;
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    EXPECT_EQ(command_tail_of(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

// Entries are numbered from 1, as the first check against environ[0] shows, and the number after
// the last gives an empty text.
TEST(Environment, EntriesInOrderThenEmpty) {
  LinuxSystem system(0, nullptr, nullptr, STDOUT_FILENO);
  int count = 0;
  while (environ[count] != nullptr) ++count;
  ASSERT_GT(count, 0);
  EXPECT_EQ(system.environment_entry(1), environ[0]);
  EXPECT_EQ(system.environment_entry(count), environ[count - 1]);
  EXPECT_EQ(system.environment_entry(count + 1), "");
}

class RunCommandTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Declared after dir, so it is destroyed first, before the directory it stands on goes. The
  // tests rely on it when they name "test" without a path.
  InDirectory in_dir{dir.path()};
  std::string output_path = dir / "stdout";
  int output_fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  LinuxSystem system{0, nullptr, nullptr, output_fd};

  ~RunCommandTest() override { ::close(output_fd); }
};

TEST_F(RunCommandTest, TypeCopiesTheFileUpToCtrlZ) {
  write_text(dir / "Fest.txt", "Happy day\r\n\x1aignored");
  system.run_command("command /c type FEST.TXT");
  EXPECT_EQ(read_text(output_path), "Happy day\r\n");
  EXPECT_THROW(system.run_command("type missing.txt"), OperationFailed);
}

// Exit status 3 and a program that does not exist both count as a finished run, so neither call
// throws.
TEST_F(RunCommandTest, OtherLinesRunThroughTheShellWhateverTheirStatus) {
  system.run_command("Command /c echo one; exit 3");
  system.run_command("no-such-program-here 2>/dev/null");
  EXPECT_EQ(read_text(output_path), "one\n");
}

// To the shell, "test" and "TEST" are two files; the redirection must reach the entry already
// there and not make a second one.
TEST_F(RunCommandTest, RedirectionIntoScratchFileUsesExistingEntry) {
  write_text(dir / "TEST", "");
  system.run_command("command /c echo out > test");
  EXPECT_EQ(read_text(dir / "TEST"), "out\n");
  EXPECT_FALSE(exists(dir / "test"));
}

TEST_F(RunCommandTest, ScratchFileThatIsSymbolicLinkRefusesTheCommand) {
  // The link's target does not exist, so a redirection that followed the link would create it, and
  // the check on victim would show that.
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (dir / "test").c_str()), 0);
  EXPECT_THROW(system.run_command("command /c echo out > test"), OperationFailed);
  EXPECT_THROW(system.run_command("command /c echo out >> test"), OperationFailed);
  EXPECT_FALSE(exists(dir / "victim"));
  ASSERT_EQ(::unlink((dir / "test").c_str()), 0);
  // Opening a FIFO for writing blocks until a reader comes, so the refusal must arrive without
  // such a wait; the time bound catches a hang.
  ASSERT_EQ(::mkfifo((dir / "test").c_str(), 0644), 0);
  EXPECT_TRUE(testing::ends_in_time([this] {
    try {
      system.run_command("command /c echo out > test");
    } catch (const OperationFailed&) {
      ::_exit(0);
    }
    ::_exit(1);
  }));
}

// The boot program's output file has no name: the command itself sees
// only what the directory held, and a file of the user's named "test" stays
// as it was.
TEST_F(RunCommandTest, ScratchOutputNamesNoFile) {
  const std::string own = "the user's own file\r\n";
  write_text(dir / "test", own);
  std::unique_ptr<InputFile> output =
      system.run_command_into_scratch_file("Command /c echo out; ls -A");
  // The listing is made by the command itself while its output is being collected: it shows the
  // fixture's stdout file and the user's test, and no entry for the output.
  EXPECT_EQ(read_at_most(*output, 100), "out\nstdout\ntest\n");
  EXPECT_EQ(read_text(dir / "test"), own);
  // Letting go of the output must not remove or empty the user's file of the same name.
  output.reset();
  EXPECT_EQ(read_text(dir / "test"), own);
}

// The boot program's run is bounded: one that does not end is killed and
// its run fails with the reason; one within the bound is waited for.
TEST_F(RunCommandTest, ABootProgramThatDoesNotEndIsEndedAndFails) {
  constexpr std::chrono::milliseconds SHORT_RUN{300};
  LinuxSystem bounded{0, nullptr, nullptr, output_fd, SHORT_RUN};
  std::string marker = dir / "ran-on";
  EXPECT_TRUE(testing::ends_in_time([&bounded, &marker] {
    // Standard error goes to a file while the command fails, so that the reason can be compared
    // word for word afterwards.
    int saved_error = ::dup(STDERR_FILENO);
    int reasons = ::open("reasons", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(reasons, STDERR_FILENO);
    std::optional<std::string> failure = failure_in([&bounded, &marker] {
      (void)bounded.run_command_into_scratch_file("Command /c exec sleep 30; touch " + marker);
    });
    ::dup2(saved_error, STDERR_FILENO);
    ::_exit(failure ? 0 : 1);
  }));
  EXPECT_EQ(read_text(dir / "reasons"), "linux_tests: cannot run \"exec sleep 30; touch " + marker +
                                            "\": it did not end within 300 ms and was ended\n");
  EXPECT_FALSE(exists(marker));
  // A tenth of a second is within the 300 ms, so the run is waited for and its output is complete.
  std::unique_ptr<InputFile> output =
      bounded.run_command_into_scratch_file("Command /c sleep 0.1; echo done");
  EXPECT_EQ(read_at_most(*output, 100), "done\n");
}

// A loop that flips ./test between absent and a symbolic link to a file
// that must never be written, while the commands redirected into it run.
TEST_F(RunCommandTest, ScratchFileSwappedForASymbolicLinkNeverWritesThroughIt) {
  constexpr int RUNS = 200;
  // With two pauses of 0.1 ms a flip, the child ends by itself after some 20 seconds or more, even
  // if the test never gets to kill it.
  constexpr int MOST_FLIPS = 100'000;
  constexpr long FLIP_PAUSE_NS = 100'000;
  const std::string victim = dir / "victim";
  const std::string kept = "must stay\n";
  write_text(victim, kept);
  pid_t flipper = ::fork();
  ASSERT_GE(flipper, 0);
  if (flipper == 0) {
    struct timespec pause {
      0, FLIP_PAUSE_NS
    };
    for (int i = 0; i < MOST_FLIPS; ++i) {
      // Fails when a command has just made "test" itself; the unlink below clears the name either
      // way.
      bool linked = ::symlink(victim.c_str(), "test") == 0;  // a name taken meanwhile: no flip
      (void)linked;
      ::nanosleep(&pause, nullptr);
      (void)::unlink("test");
      ::nanosleep(&pause, nullptr);
    }
    ::_exit(0);
  }
  int saved_error = ::dup(STDERR_FILENO);
  // Refused runs are expected here, and the reasons they print would flood the test output.
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  for (int i = 0; i < RUNS; ++i) {
    // A run may succeed or be refused, depending on what stands at "test" at that moment, so only
    // the victim's text is judged.
    ignore_failure([this] { system.run_command("Command /c echo out > test"); });
    if (read_text(victim) != kept) break;
  }
  ::dup2(saved_error, STDERR_FILENO);
  ::close(saved_error);
  ::close(null);
  ::kill(flipper, SIGKILL);
  ::waitpid(flipper, nullptr, 0);
  // Checked once the child has been killed and waited for, so nothing still changes the directory
  // when it is removed.
  EXPECT_EQ(read_text(victim), kept);
}

}  // namespace
}  // namespace kw
