// The environment, the command tail, and the command interpreter.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/platform.h"
#include "linux/console/terminal.h"
#include "linux/process/ending_signals.h"

namespace kw {

// How long the boot program may run: it switches itself off or on in a
// moment. Two runs around a change and the rest of a run stay within the
// units' TimeoutStartSec.
inline constexpr std::chrono::milliseconds BOOT_PROGRAM_LONGEST_RUN = std::chrono::seconds(20);

class LinuxSystem : public System {
 public:
  // `keyboard` (may be null) is restored while a command runs. A command
  // whose output is read (the boot program) that runs longer than
  // `longest_scratch_run` is killed, and its run fails.
  LinuxSystem(int argc, char** argv, TerminalMode* keyboard, int output_fd,
              std::chrono::milliseconds longest_scratch_run = BOOT_PROGRAM_LONGEST_RUN);

  std::string environment_entry(int n) override;
  std::string command_tail() override;
  std::string sole_argument() override;
  void run_command(std::string_view line) override;
  std::unique_ptr<InputFile> run_command_into_scratch_file(std::string_view line) override;
  MachineMoment machine_moment() override;
  void hold_ending_signals() override { ending_signals_.hold(); }
  void release_ending_signals() override { ending_signals_.release(); }

 private:
  void show_file(std::string_view name);
  // A line of the configuration that ends in "> test": the program opens
  // the file itself.
  void run_into_test_file(std::string_view command);
  // Runs the line with `output_fd` as its standard output; the descriptor
  // is closed when the line cannot be run.
  void run_with_output(const std::string& line, int output_fd,
                       std::optional<std::chrono::milliseconds> longest_run = std::nullopt);
  // Runs the line through the shell with `output_fd` as its standard
  // output; with `longest_run`, a shell still running then is killed and the
  // run fails.
  void run_shell(const std::string& line, int output_fd,
                 std::optional<std::chrono::milliseconds> longest_run = std::nullopt);

  std::string tail_;
  std::string sole_argument_;
  TerminalMode* keyboard_;
  int output_fd_;
  std::chrono::milliseconds longest_scratch_run_;
  EndingSignals ending_signals_;
};

// The arguments joined with one blank, leading blanks removed, a to z
// upper-cased.
std::string command_tail_of(int argc, char** argv);

}  // namespace kw
