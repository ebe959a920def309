/*
 * Picks the adjtime path, reads a bounded start of that file and compares a single line of it, so
 * a short or unfamiliar file ends up as UTC.
 */
#include "linux/clocks/adjtime.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "linux/process/failure.h"
#include "linux/files/files.h"

namespace kw {

namespace {

constexpr const char* SYSTEM_ADJTIME_FILE = "/etc/adjtime";
constexpr std::string_view LOCAL_WORD = "LOCAL";
constexpr int MODE_LINE = 3;
// Three short lines; the rest is never read.
constexpr std::size_t ADJTIME_MOST_BYTES = 4096;

// Lines count from 1. Too few lines give an empty view, which cannot equal LOCAL_WORD. The result
// points into the caller's text, which must outlive it.
std::string_view line_of(std::string_view text, int number) {
  for (int line = 1; line < number; ++line) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  // Without a final newline, find returns npos and substr keeps the whole rest.
  text = text.substr(0, text.find('\n'));
  // "LOCAL\r" still matches after this; leading blanks are kept and prevent a match.
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

std::string adjtime_file() {
  const char* named = std::getenv("KRONWAVE_ADJTIME");
  // A variable set to nothing counts as unset.
  return named != nullptr && *named != '\0' ? named : SYSTEM_ADJTIME_FILE;
}

RtcReading rtc_reading(const std::string& adjtime_path) {
  int fd = open_regular_file(adjtime_path, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return RtcReading::utc;
    fail_operation("cannot read", adjtime_path, errno);
  }
  LinuxInputFile file(fd, adjtime_path);
  std::string text = read_at_most(file, ADJTIME_MOST_BYTES);
  return line_of(text, MODE_LINE) == LOCAL_WORD ? RtcReading::local : RtcReading::utc;
}

}  // namespace kw
