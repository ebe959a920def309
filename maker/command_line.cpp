/*
 * Turns the maker's arguments into a Request and reads the clock's year, reporting faults by
 * throwing a Refusal. read_command_line first collects the options, then takes what is left as
 * zone and year, and last checks which options go together. It leaves the year empty when none is
 * given; clock_year is a separate step, held to the same range.
 */
#include "maker/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <exception>
#include <vector>

#include "common/exit_status.h"
#include "linux/clocks/clock.h"
#include "maker/refusal.h"
#include "maker/refused_option.h"

namespace kw::maker {

const char* const USAGE =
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
    "      --directory DIR  where --through writes, made where missing (default:\n"
    "                       the current directory)\n"
    "      --check FILE     write nothing: compare FILE's year line for YEAR with\n"
    "                       the tz database\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Exit status: 0 written, or FILE matches; 1 the zone and year cannot be an\n"
    "event file, or FILE differs; 2 bad arguments or a file that cannot be read\n"
    "or written.\n";

namespace {

constexpr int FIRST_YEAR = 1980;
constexpr int LAST_YEAR = 2099;
constexpr std::size_t YEAR_DIGITS = 4;

// The values start above those of a char, so that an option without a short form cannot be
// mistaken for a letter or for the ':' and '?' that getopt_long returns for faults.
enum LongOnly : int { OPT_THROUGH = 256, OPT_DIRECTORY, OPT_CHECK };

// An entry with a short form returns its letter, so both spellings share one case in
// read_command_line. getopt_long finds the table's end by the zeroed entry, which must stay last.
const option OPTIONS[] = {
    {"output", required_argument, nullptr, 'o'},
    {"through", required_argument, nullptr, OPT_THROUGH},
    {"directory", required_argument, nullptr, OPT_DIRECTORY},
    {"check", required_argument, nullptr, OPT_CHECK},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "bad year 'TEXT'", or for the clock's year "bad year TEXT of the clock".
[[noreturn]] void bad_year(const std::string& year_named) {
  usage_error("bad year " + year_named + ": give a year from " + std::to_string(FIRST_YEAR) +
              " to " + std::to_string(LAST_YEAR));
}

// Years 2038 to 2099 pass here even for a zone that keeps summer time, since this check knows
// nothing of the zone.
bool within_years(int year) {
  return year >= FIRST_YEAR && year <= LAST_YEAR;
}

// Text that is not exactly four digits becomes year 0, which the range check then refuses: "20x5"
// and "1979" end in the same message. The length test also keeps std::stoi from overflowing.
int year_argument(const std::string& text) {
  bool digits =
      text.size() == YEAR_DIGITS && text.find_first_not_of("0123456789") == std::string::npos;
  int year = digits ? std::stoi(text) : 0;
  if (!within_years(year)) bad_year("'" + text + "'");
  return year;
}

}  // namespace

[[noreturn]] void usage_error(const std::string& reason) {
  throw Refusal(ExitStatus::not_understood, reason + " (see " + PROGRAM + " --help)");
}

Request read_command_line(int argc, char** argv) {
  Request request;
  // Keeps getopt_long from printing messages of its own; the fault is told through the Refusal.
  opterr = 0;
  int option;
  // The leading ':' makes a missing argument come back as ':' and an unknown option as '?', and
  // both reach the default case. An option given twice keeps its last value.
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
  // Comes before the operand checks, so that --help works without a zone; a bad option is still
  // refused, because the loop has read them all.
  if (request.help || request.version) return request;
  std::vector<std::string> operands(argv + optind, argv + argc);
  if (operands.empty()) usage_error("no time zone given");
  if (operands.size() > 2) usage_error("too many arguments");
  request.zone = operands[0];
  if (operands.size() == 2) request.year = year_argument(operands[1]);

  // Each has_value counts as 0 or 1, so a sum above 1 means two or more of them were given.
  // --directory stays out of the sum because it accompanies --through.
  int given = request.output.has_value() + request.through.has_value() + request.check.has_value();
  if (given > 1) usage_error("--output, --through and --check exclude each other");
  if (request.directory && !request.through) usage_error("--directory needs --through");
  return request;
}

int clock_year() {
  int year = 0;
  try {
    year = make_clock(std::getenv("KRONWAVE_CLOCK"))->read_instant().date.year;
  } catch (const std::exception& failure) {
    throw Refusal(ExitStatus::not_understood,
                  std::string("cannot read the clock: ") + failure.what());
  }
  // Stands after the try block, so that a year out of range is not reported as a clock that cannot
  // be read.
  if (!within_years(year)) bad_year(std::to_string(year) + " of the clock");
  return year;
}

}  // namespace kw::maker
