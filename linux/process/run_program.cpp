#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "common/error_path.h"
#include "common/standard_options.h"
#include "linux/clocks/clock.h"
#include "linux/clocks/clock_choice.h"
#include "linux/console/console.h"
#include "linux/console/terminal.h"
#include "linux/files/files.h"
#include "linux/files/run_lock.h"
#include "linux/files/write_all.h"
#include "linux/process/linux_platform.h"
#include "linux/process/system.h"

namespace kw {

namespace {

void report_error(const char* program_name, const char* what) {
  std::string line = program_name != nullptr ? program_name : "";
  std::size_t slash = line.rfind('/');
  if (slash != std::string::npos) line.erase(0, slash + 1);
  if (!line.empty()) line += ": ";
  line += what;
  line += '\n';
  write_all(STDERR_FILENO, line);
}

// The end of a run: console lines are already written (the console keeps
// none back), the keyboard gets its settings back, and the process exits with
// the run's status at once. Open files close and their locks go with the
// process.
[[noreturn]] void end_run(TerminalMode& keyboard, ExitStatus status) {
  keyboard.restore();
  ::_exit(exit_code(status));
}

// The clock of a run that only answers --help or --version: choosing one
// would read wavewarden.env and adjtime, which such a run must not need.
class NoClock : public Clock {
 public:
  ClockInstant read_instant() override { unused(); }
  void set_instant(const ClockInstant&, ClockSetting, ClockType) override { unused(); }
  std::string zone_keeping_summer_time() override { return ""; }

 private:
  [[noreturn]] static void unused() { operation_failed("no clock is chosen for this run"); }
};

std::unique_ptr<Clock> clock_of_run(System& system) {
  if (is_standard_option(system.sole_argument())) return std::make_unique<NoClock>();
  return make_clock(clock_choice(system).c_str());
}

void run_with_services(int argc, char** argv, void (*program)(Platform& os)) {
  ignore_broken_pipes();
  TerminalMode keyboard(STDIN_FILENO);
  LinuxSystem system(argc, argv, &keyboard, STDOUT_FILENO);
  std::unique_ptr<Clock> clock = clock_of_run(system);
  LinuxFileSystem files;
  LinuxConsole console(keyboard, STDOUT_FILENO);
  LinuxRunLock run_lock;
  Platform os{*clock, system, files, console, run_lock};
  EndRoutineInForce ending([&keyboard](ExitStatus status) { end_run(keyboard, status); });
  program(os);
}

}  // namespace

int run_program(int argc, char** argv, void (*program)(Platform& os)) {
  open_closed_standard_descriptors();
  const char* program_name = argc > 0 ? argv[0] : nullptr;
  try {
    run_with_services(argc, argv, program);
    return exit_code(ExitStatus::done);
  } catch (const OperationFailed&) {
    // Its reason is on standard error already.
  } catch (const std::exception& error) {
    report_error(program_name, error.what());
  } catch (...) {
    report_error(program_name, "an unexpected error ended the program");
  }
  return exit_code(ExitStatus::failed);
}

}  // namespace kw
