// kronwave-krw: writes the event file Kronwave.krw for a time zone and a
// year from the system's tz database, or checks an installed one.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "linux/clocks/clock.h"
#include "maker/event_file.h"
#include "maker/files.h"
#include "maker/refusal.h"
#include "maker/refused_option.h"
#include "maker/year_changes.h"

namespace kw::maker {

namespace {

constexpr const char* PROGRAM = "kronwave-krw";
constexpr int FIRST_YEAR = 1980;
constexpr int LAST_YEAR = 2099;
constexpr std::size_t YEAR_DIGITS = 4;

constexpr const char* USAGE =
    "Usage: kronwave-krw [OPTION]... ZONE [YEAR]\n"
    "Write the event file Kronwave.krw for the time zone ZONE of the tz database\n"
    "(such as Europe/Amsterdam) and YEAR (default: the current year) to standard\n"
    "output. Years 1980..2037 can be written; 2038..2099 are refused for a zone\n"
    "that keeps summer time, since the zone files list no later changes.\n"
    "\n"
    "  -o, --output FILE    write FILE instead (replaced whole; left as it is when\n"
    "                       it is already the file of ZONE and YEAR)\n"
    "      --through LAST   write one file Kronwave-YYYY.krw for every year from\n"
    "                       YEAR to LAST\n"
    "      --directory DIR  where --through writes (default: the current directory)\n"
    "      --check FILE     write nothing: compare FILE's year line for YEAR with\n"
    "                       the tz database\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status: 0 written, or FILE matches; 1 the zone and year cannot be an\n"
    "event file, or FILE differs; 2 bad arguments or a file that cannot be read\n"
    "or written.\n";

enum LongOnly : int { OPT_THROUGH = 256, OPT_DIRECTORY, OPT_CHECK };

const option OPTIONS[] = {
    {"output", required_argument, nullptr, 'o'},
    {"through", required_argument, nullptr, OPT_THROUGH},
    {"directory", required_argument, nullptr, OPT_DIRECTORY},
    {"check", required_argument, nullptr, OPT_CHECK},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// What the command line asks for.
struct Request {
  std::string zone;
  std::optional<int> year;
  std::optional<std::string> output;
  std::optional<int> through;
  std::optional<std::string> directory;
  std::optional<std::string> check;
  bool help = false;
  bool version = false;
};

[[noreturn]] void usage_error(const std::string& reason) {
  throw Refusal(ExitStatus::not_understood, reason + " (see " + PROGRAM + " --help)");
}

// "bad year 'TEXT'", or for the clock's year "bad year TEXT of the clock".
[[noreturn]] void bad_year(const std::string& year_named) {
  usage_error("bad year " + year_named + ": give a year from " + std::to_string(FIRST_YEAR) +
              " to " + std::to_string(LAST_YEAR));
}

bool within_years(int year) {
  return year >= FIRST_YEAR && year <= LAST_YEAR;
}

int year_argument(const std::string& text) {
  bool digits =
      text.size() == YEAR_DIGITS && text.find_first_not_of("0123456789") == std::string::npos;
  int year = digits ? std::stoi(text) : 0;
  if (!within_years(year)) bad_year("'" + text + "'");
  return year;
}

Request read_command_line(int argc, char** argv) {
  Request request;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, ":o:hV", OPTIONS, nullptr)) != -1) {
    switch (option) {
      case 'o':
        request.output = optarg;
        break;
      case OPT_THROUGH:
        request.through = year_argument(optarg);
        break;
      case OPT_DIRECTORY:
        request.directory = optarg;
        break;
      case OPT_CHECK:
        request.check = optarg;
        break;
      case 'h':
        request.help = true;
        break;
      case 'V':
        request.version = true;
        break;
      default:
        usage_error(refused_option_reason(option, argv));
    }
  }
  if (request.help || request.version) return request;
  std::vector<std::string> operands(argv + optind, argv + argc);
  if (operands.empty()) usage_error("no time zone given");
  if (operands.size() > 2) usage_error("too many arguments");
  request.zone = operands[0];
  if (operands.size() == 2) request.year = year_argument(operands[1]);

  int given = request.output.has_value() + request.through.has_value() + request.check.has_value();
  if (given > 1) usage_error("--output, --through and --check exclude each other");
  if (request.directory && !request.through) usage_error("--directory needs --through");
  return request;
}

// The year of the clock that kronwave and wavewarden read: the one that
// KRONWAVE_CLOCK names, or the system's clock in local time.
// A year outside the event files' years is refused as on the command line.
int clock_year() {
  int year = 0;
  try {
    year = make_clock(std::getenv("KRONWAVE_CLOCK"))->read_instant().date.year;
  } catch (const std::exception& failure) {
    throw Refusal(ExitStatus::not_understood,
                  std::string("cannot read the clock: ") + failure.what());
  }
  if (!within_years(year)) bad_year(std::to_string(year) + " of the clock");
  return year;
}

void print(const std::string& text) {
  std::cout << text << std::flush;
  if (!std::cout) throw Refusal(ExitStatus::not_understood, "cannot write standard output");
}

// One file per year, all or none: every year is worked out before the first
// file is written, and the files take their names together.
void write_years(const Request& request, int first, int last) {
  if (last < first) usage_error("--through " + std::to_string(last) + " is before the year");
  std::string dir = request.directory.value_or(".");
  std::vector<FileText> files;
  for (int year = first; year <= last; ++year) {
    files.push_back({dir + "/Kronwave-" + std::to_string(year) + ".krw",
                     event_file_text(request.zone, year, find_year_changes(request.zone, year))});
  }
  write_files_whole(files);
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The boot unit's run at every start: an event file written here for the
// zone and the year is left as it is, without reading the tz database,
// unless the zone's file there changed after it was written.
bool output_is_current(const Request& request, int year) {
  std::optional<ReadFile> existing = read_file_if_there(*request.output);
  if (!existing || !is_made_for(existing->text, request.zone, year)) return false;
  std::optional<struct timespec> zone_changed = last_change_of(zone_file_path(request.zone));
  return zone_changed && earlier(*zone_changed, existing->written);
}

ExitStatus check_file(const Request& request, int year) {
  YearLineCheck check = check_year_line(read_file(*request.check), request.zone, year);
  print(*request.check + ": " + check.text + "\n");
  return check.matches ? ExitStatus::done : ExitStatus::failed;
}

ExitStatus run(int argc, char** argv) {
  Request request = read_command_line(argc, argv);
  if (request.help) {
    print(USAGE);
    return ExitStatus::done;
  }
  if (request.version) {
    print(std::string(PROGRAM) + " " + KW_VERSION + "\n");
    return ExitStatus::done;
  }
  int year = request.year ? *request.year : clock_year();
  if (request.check) return check_file(request, year);
  if (request.through) {
    write_years(request, year, *request.through);
    return ExitStatus::done;
  }
  if (request.output && output_is_current(request, year)) return ExitStatus::done;
  std::string text = event_file_text(request.zone, year, find_year_changes(request.zone, year));
  if (request.output) {
    write_files_whole({{*request.output, text}});
  } else {
    print(text);
  }
  return ExitStatus::done;
}

}  // namespace

}  // namespace kw::maker

int main(int argc, char** argv) {
  try {
    return kw::exit_code(kw::maker::run(argc, argv));
  } catch (const kw::maker::Refusal& refusal) {
    std::fprintf(stderr, "%s: %s\n", kw::maker::PROGRAM, refusal.what());
    return kw::exit_code(refusal.status);
  }
}
