/*
 * Turns an instant or an offset from UTC into the text that the view's lines and wrong points
 * carry. The two functions are independent and keep no state.
 */
#include "status/time_texts.h"

#include <cstdio>
#include <cstdlib>

namespace kw::status {

namespace {
constexpr long long SECONDS_PER_MINUTE = 60;
constexpr long long SECONDS_PER_HOUR = 60 * SECONDS_PER_MINUTE;
}  // namespace

// A stopped clock file's line is the same form.
std::string instant_text(const ClockInstant& instant) {
  ClockFileLine line;
  line.kind = ClockFileLine::Kind::stopped;
  line.instant = instant;
  line.instant.hundredths = 0;
  std::string text = clock_file_text(line);
  // Drops the last character of the clock file's line, so that callers can append to the text.
  text.pop_back();
  return text;
}

std::string offset_text(long long seconds_east) {
  long long size = std::llabs(seconds_east);
  char text[32];
  // The sign comes from the argument, not from the hours, which are 0 for -1800: that gives
  // "-00:30". 1172 gives "+00:19", and ":32" is added below.
  int length = std::snprintf(text, sizeof text, "%c%02lld:%02lld", seconds_east < 0 ? '-' : '+',
                             size / SECONDS_PER_HOUR, size % SECONDS_PER_HOUR / SECONDS_PER_MINUTE);
  if (size % SECONDS_PER_MINUTE != 0) {
    std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ":%02lld",
                  size % SECONDS_PER_MINUTE);
  }
  return text;
}

}  // namespace kw::status
