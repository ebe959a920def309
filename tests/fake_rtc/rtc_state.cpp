/*
 * Keeps a clock as a small text file: the fields it showed at one moment, that moment, and a few
 * settings. Nothing ticks; the present time is worked out on demand by adding the whole seconds
 * elapsed since that moment to the stored fields. Reading checks each line and throws a
 * runtime_error that names the path, while writing replaces the file in one step. Fields are
 * turned into seconds and back for the arithmetic, which is sound only for fields that form a real
 * date and time.
 */
#include "tests/fake_rtc/rtc_state.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kw::fake_rtc {

namespace {

using namespace std::chrono;

constexpr int FIRST_YEAR = 1970;
constexpr int LAST_YEAR = 9999;
constexpr int FRACTION_DIGITS = 9;
// Passed to snprintf through data(), which works because the view covers a whole literal and so
// ends in a NUL.
constexpr std::string_view FIELDS_FORMAT = "%04d-%02d-%02d %02d:%02d:%02d";

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw std::runtime_error(path + ": " + why);
}

// Refuses an empty text, a sign of minus one or below, and anything left over after the digits,
// such as "3 ".
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// "SECONDS" or "SECONDS.FRACTION", from the start of the epoch.
std::optional<Moment> parse_moment(std::string_view text) {
  // Without a point, find gives npos and the whole text counts as seconds.
  std::string_view whole = text.substr(0, text.find('.'));
  long long whole_seconds = 0;
  auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), whole_seconds);
  if (error != std::errc() || end != whole.data() + whole.size() || whole_seconds < 0) {
    return std::nullopt;
  }
  long long nanoseconds = 0;
  // Shorter only when there is a point, so "12." arrives here with an empty fraction and is
  // refused.
  if (whole.size() < text.size()) {
    std::string_view fraction = text.substr(whole.size() + 1);
    if (fraction.empty() || fraction.size() > FRACTION_DIGITS) return std::nullopt;
    // Runs over nine places and fills missing ones with zeros, so that "5" gives 500000000 and
    // "05" gives 50000000 nanoseconds.
    for (std::size_t i = 0; i < FRACTION_DIGITS; ++i) {
      char digit = i < fraction.size() ? fraction[i] : '0';
      if (digit < '0' || digit > '9') return std::nullopt;
      nanoseconds = nanoseconds * 10 + (digit - '0');
    }
  }
  return Moment(duration_cast<system_clock::duration>(std::chrono::seconds(whole_seconds) +
                                                      std::chrono::nanoseconds(nanoseconds)));
}

// Writes the form that parse_moment reads: 1.5 seconds becomes "1.500000000", and a whole second
// has no point. The zero padding matters, as 50000000 nanoseconds would otherwise read back as
// half a second.
std::string format_moment(Moment moment) {
  auto since_epoch = duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch());
  auto whole = floor<std::chrono::seconds>(since_epoch);
  long long fraction = (since_epoch - whole).count();
  std::string text = std::to_string(whole.count());
  if (fraction == 0) return text;
  char digits[FRACTION_DIGITS + 1];
  std::snprintf(digits, sizeof digits, "%09lld", fraction);
  return text + "." + digits;
}

Moment modification_time(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) refuse(path, std::strerror(errno));
  return Moment(duration_cast<system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

// Splits at the first space, so a "fields" value keeps its inner one. When a key is repeated, the
// last line wins. A flag followed by a value matches no branch and is refused as unknown.
void read_line(const std::string& path, const std::string& line, RtcState& state,
               bool& has_fields) {
  std::string_view text(line);
  std::string_view key = text.substr(0, text.find(' '));
  std::string_view value = key.size() < text.size() ? text.substr(key.size() + 1) : "";
  if (key == "fields") {
    auto fields = parse_fields(value);
    if (!fields) refuse(path, "no real date and time: " + line);
    state.fields = *fields;
    has_fields = true;
  } else if (key == "since") {
    state.since = parse_moment(value);
    if (!state.since) refuse(path, "bad since: " + line);
  } else if (key == "busy") {
    auto busy = whole_number(value);
    if (!busy) refuse(path, "bad busy count: " + line);
    state.busy = *busy;
  } else if (key == "refuse-set" && value.empty()) {
    state.refuse_set = true;
  } else if (key == "no-valid-time" && value.empty()) {
    state.no_valid_time = true;
  } else {
    refuse(path, "unknown line: " + line);
  }
}

}  // namespace

RtcState read_rtc_state(const std::string& path) {
  std::ifstream in(path);
  if (!in) refuse(path, std::strerror(errno));
  RtcState state;
  bool has_fields = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) read_line(path, line, state, has_fields);
  }
  if (!has_fields) refuse(path, "no fields line");
  // Without a since line the fields count as true when the file was last modified, so a file
  // written by hand starts its clock on saving.
  if (!state.since) state.since = modification_time(path);
  return state;
}

void write_rtc_state(const std::string& path, const RtcState& state) {
  std::ostringstream text;
  text << "fields " << format_fields(state.fields) << "\n";
  // Settings at their default get no line, and reading gives the same defaults back.
  if (state.since) text << "since " << format_moment(*state.since) << "\n";
  if (state.busy > 0) text << "busy " << state.busy << "\n";
  if (state.refuse_set) text << "refuse-set\n";
  if (state.no_valid_time) text << "no-valid-time\n";

  // Made beside the target, because rename replaces a file in one step only within a file system.
  // A reader thus finds either the old content or the new, never half of it.
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) refuse(path, std::strerror(errno));
  std::string bytes = text.str();
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // The close comes first in the expression, so that it also happens after a failed write.
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    // Kept because unlink may change errno.
    int error = errno;
    ::unlink(temporary.c_str());
    refuse(path, std::strerror(error));
  }
}

// With fields 2024-02-28 23:59:50 and a moment 15.7 seconds after since, 15 seconds are added,
// giving 2024-02-29 00:00:05. Without a since nothing is added.
RtcFields fields_at(const RtcState& state, Moment moment) {
  auto elapsed = floor<std::chrono::seconds>(moment - state.since.value_or(moment));
  return fields_of(seconds_of(state.fields) + elapsed);
}

// Reads the file anew on each call, so a change to it shows at once.
RtcFields rtc_fields_now(const std::string& path) {
  return fields_at(read_rtc_state(path), system_clock::now());
}

// The calendar check refuses 2023-02-29 but takes 2024-02-29. Month and day are also compared as
// ints, since the cast to unsigned loses a minus sign. Second 60 is refused.
bool holds_real_time(const RtcFields& f) {
  year_month_day date{year(f.year), month(static_cast<unsigned>(f.month)),
                      day(static_cast<unsigned>(f.day))};
  return f.year >= FIRST_YEAR && f.year <= LAST_YEAR && f.month >= 1 && f.day >= 1 && date.ok() &&
         f.hour >= 0 && f.hour < 24 && f.minute >= 0 && f.minute < 60 && f.second >= 0 &&
         f.second < 60;
}

std::string format_fields(const RtcFields& f) {
  char text[32];
  std::snprintf(text, sizeof text, FIELDS_FORMAT.data(), f.year, f.month, f.day, f.hour, f.minute,
                f.second);
  return text;
}

// sscanf alone would accept missing zeros and extra spaces. Formatting the result again and
// comparing it with the input refuses these, so "2024-3-05 07:08:09" fails.
std::optional<RtcFields> parse_fields(std::string_view text) {
  RtcFields f;
  int consumed = 0;
  std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &f.year, &f.month, &f.day, &f.hour,
                  &f.minute, &f.second, &consumed) != 6 ||
      consumed != static_cast<int>(copy.size()) || format_fields(f) != copy ||
      !holds_real_time(f)) {
    return std::nullopt;
  }
  return f;
}

// Expects fields that passed holds_real_time, and counts them without any time zone.
sys_seconds seconds_of(const RtcFields& f) {
  sys_days date{year(f.year) / month(static_cast<unsigned>(f.month)) /
                day(static_cast<unsigned>(f.day))};
  return date + hours(f.hour) + minutes(f.minute) + std::chrono::seconds(f.second);
}

// Undoes seconds_of. Second 90061 falls on day 1, 1970-01-02, and the remaining 3661 seconds are
// 01:01:01.
RtcFields fields_of(sys_seconds moment) {
  sys_days date = floor<days>(moment);
  year_month_day ymd(date);
  hh_mm_ss time(moment - date);
  return {static_cast<int>(ymd.year()),
          static_cast<int>(unsigned(ymd.month())),
          static_cast<int>(unsigned(ymd.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count())};
}

}  // namespace kw::fake_rtc
