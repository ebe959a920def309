// The maker's command line, read alike by kronwave-krw and by the maker
// proper: what a run is asked to do, and the clock's year where the command
// line gives none.
#pragma once

#include <optional>
#include <string>

namespace kw::maker {

inline constexpr const char* PROGRAM = "kronwave-krw";
extern const char* const USAGE;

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

// Throws a Refusal for a command line that is not understood.
Request read_command_line(int argc, char** argv);

// A Refusal naming the command line's fault, with the pointer
// to --help.
[[noreturn]] void usage_error(const std::string& reason);

// The year of the clock that kronwave and wavewarden read: the one that
// KRONWAVE_CLOCK names, or the system's clock in local time. A year outside
// the event files' years is refused as on the command line.
int clock_year();

}  // namespace kw::maker
