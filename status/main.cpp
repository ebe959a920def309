// kronwave-status: shows the clocks, the zone and the files that kronwave
// and wavewarden work with, and whether they agree. It only reads: no clock
// is set and no file is written.
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "common/error_path.h"
#include "linux/clocks/kernel_clock.h"
#include "linux/process/linux_platform.h"
#include "linux/process/system.h"
#include "maker/refused_option.h"
#include "status/report.h"
#include "status/status_state.h"
#include "status/steps.h"

namespace kw::status {

namespace {

constexpr const char* PROGRAM = "kronwave-status";

constexpr const char* USAGE =
    "Usage: kronwave-status [OPTION]...\n"
    "Show the clock that kronwave and wavewarden use, the RTC's fields, the system\n"
    "clock in UTC and in the time zone, adjtime's mode, the kernel's NTP state, the\n"
    "clock type of the configuration, the event file and the next change, and\n"
    "whether they agree. Each point that is wrong is named with its fix.\n"
    "Nothing is set or written.\n"
    "\n"
    "      --json           show the same as one JSON object on one line\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status: 0 everything agrees; 1 something is wrong, or the system clock\n"
    "cannot be read; 2 bad arguments.\n";

// getopt's value of an option that has no short form.
constexpr int JSON_OPTION = 256;

// With a null flag, getopt_long returns an entry's last field. JSON_OPTION is 256, above every
// value of an unsigned char, so it cannot be taken for a letter. The entry of zeros ends the
// table.
const option OPTIONS[] = {
    {"json", no_argument, nullptr, JSON_OPTION},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// A command line that cannot be followed.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws instead of exiting, so that main alone writes the message and picks the exit status.
[[noreturn]] void usage_error(const std::string& reason) {
  throw UsageError(reason + " (see " + PROGRAM + " --help)");
}

enum class Request { status, help, version };

struct CommandLine {
  Request request = Request::status;
  bool json = false;
};

// Reads every option before anything is acted on, so a refused option is an error even after
// --help. Help wins over version in either order: "-V -h" and "-h -V" both show the help.
CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  Request& request = line.request;
  // Stops getopt_long from writing its own message to stderr; the reason goes into the UsageError
  // instead, and main prints it once.
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "hV", OPTIONS, nullptr)) != -1) {
    switch (option) {
      case 'h':
        request = Request::help;
        break;
      case 'V':
        if (request != Request::help) request = Request::version;
        break;
      case JSON_OPTION:
        line.json = true;
        break;
      default:
        usage_error(maker::refused_option_reason(option, argv));
    }
  }
  // After the loop optind is the index of the first argument that is no option. Such arguments are
  // refused for a status run only: "--help extra" still prints the help.
  if (request == Request::status && optind < argc) usage_error("no arguments are taken");
  return line;
}

void print(const std::string& text) {
  std::cout << text << std::flush;
}

// The steps depend on each other through state, so their order matters. The machine's time is read
// before the RTC step, whose offset subtracts machine.utc; read_configuration comes before the
// zone line, which uses state.config; the event file's step comes before the zone line, which uses
// changes_zone. Output is printed after the last step, so an exception on the way leaves no half
// view on stdout.
ExitStatus show_status(bool json) {
  LinuxSystem system(0, nullptr, nullptr, STDOUT_FILENO);
  StatusState state;
  state.config_dir = find_config_dir(system);
  state.clock = clock_in_use(system, state.config_dir);
  // The kernel clock is needed for this one call: the temporary lives until the statement ends,
  // and the MachineTime keeps no pointer or reference to it.
  state.machine = read_machine_time(*make_kernel_clock(std::getenv("KRONWAVE_SYSTEM_CLOCK")));
  show_clock(state);
  show_rtc_fields(state);
  show_system_clock(state);
  show_adjtime(state);
  show_synchronization(state);
  read_configuration(state);
  show_clock_type(state);
  show_event_file(state);
  show_zone_line(state);
  show_guard(state);
  show_units(state);
  print(json ? state.report.json(KW_VERSION) : state.report.text());
  // A wrong point makes this a failure status even though the whole view was printed.
  return state.report.exit_status();
}

ExitStatus run(int argc, char** argv) {
  CommandLine line = read_command_line(argc, argv);
  switch (line.request) {
    case Request::help:
      print(USAGE);
      return ExitStatus::done;
    case Request::version:
      print(std::string(PROGRAM) + " " + KW_VERSION + "\n");
      return ExitStatus::done;
    case Request::status:
      break;
  }
  return show_status(line.json);
}

}  // namespace

}  // namespace kw::status

int main(int argc, char** argv) {
  try {
    return kw::exit_code(kw::status::run(argc, argv));
  } catch (const kw::status::UsageError& error) {
    // UsageError derives from std::runtime_error, so its handler must stand before the one for
    // std::exception, which would otherwise take it and return the status of a failure.
    std::fprintf(stderr, "%s: %s\n", kw::status::PROGRAM, error.what());
    return kw::exit_code(kw::ExitStatus::not_understood);
  } catch (const kw::OperationFailed&) {
    // wavewarden.env cannot be read: its reason line is out already.
    return kw::exit_code(kw::ExitStatus::failed);
  } catch (const std::exception& failure) {
    // The system clock or the choice of clock cannot be read: no view.
    std::fprintf(stderr, "%s: %s\n", kw::status::PROGRAM, failure.what());
    return kw::exit_code(kw::ExitStatus::failed);
  }
}
