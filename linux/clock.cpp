#include "linux/clock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/error_path.h"
#include "linux/files.h"
#include "linux/linux_platform.h"
#include "linux/whole_files.h"
#include "linux/write_all.h"

namespace kw {

namespace {

constexpr long NANOSECONDS_PER_HUNDREDTH = 10'000'000;
constexpr long HALF_SECOND_NANOSECONDS = 500'000'000;
constexpr int TM_BASE_YEAR = 1900;
constexpr std::string_view CLOCK_FILE_FORMS = "\"YYYY-MM-DD HH:MM:SS[.hh]\", \"+N\" or \"-N\"";

struct timespec system_now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

ClockInstant local_instant(time_t seconds, long nanoseconds) {
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return ClockInstant{};
  ClockInstant instant;
  instant.date = {local.tm_year + TM_BASE_YEAR, local.tm_mon + 1, local.tm_mday};
  instant.time = {local.tm_hour, local.tm_min, local.tm_sec};
  instant.hundredths = static_cast<int>(nanoseconds / NANOSECONDS_PER_HUNDREDTH);
  return instant;
}

// The system's seconds of a local date and time; a failure when the system
// cannot represent it.
time_t local_seconds(const CalendarDate& date, const TimeOfDay& time) {
  struct tm local {};
  local.tm_year = date.year - TM_BASE_YEAR;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = time.hour;
  local.tm_min = time.minute;
  local.tm_sec = time.second;
  local.tm_isdst = -1;
  time_t seconds = mktime(&local);
  if (seconds == static_cast<time_t>(-1)) operation_failed("the local time does not exist");
  return seconds;
}

void set_system_clock(time_t seconds, long nanoseconds) {
  struct timespec wanted {};
  wanted.tv_sec = seconds;
  wanted.tv_nsec = nanoseconds;
  if (clock_settime(CLOCK_REALTIME, &wanted) != 0) {
    fail_operation("cannot set", "the system clock", errno);
  }
}

// The first line of a clock file is all that counts; no more is read.
constexpr std::size_t CLOCK_FILE_MOST_BYTES = 4096;

// Reads the start of the clock file; false when it does not exist. A file
// of any other kind than a regular one cannot be understood.
bool read_clock_text(const std::string& path, std::string& text) {
  int fd = open_regular_file(path, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw PlatformError("the clock file " + path + " cannot be read: " + failure_reason(errno));
  }
  std::optional<std::string> failure = failure_in([&] {
    LinuxInputFile file(fd, path);
    text = read_at_most(file, CLOCK_FILE_MOST_BYTES);
  });
  if (failure) throw PlatformError(*failure);
  return true;
}

constexpr const char* LOCAL_ZONE_FILE = "/etc/localtime";
constexpr std::string_view ZONE_DIRECTORY = "zoneinfo/";
constexpr int DAYS_OF_A_LEAP_YEAR = 366;
constexpr time_t SECONDS_PER_DAY = 24 * 60 * 60;
constexpr int NOON = 12;

// Whether the local time zone's offset from UTC changes within the local
// year of `instant`, sampled at every day's noon by the C library's own rules.
bool offset_changes_within_year(time_t instant) {
  struct tm local {};
  if (localtime_r(&instant, &local) == nullptr) return false;
  struct tm year_start {};
  year_start.tm_year = local.tm_year;
  year_start.tm_mday = 1;
  year_start.tm_hour = NOON;
  year_start.tm_isdst = -1;
  time_t first_day = mktime(&year_start);
  if (first_day == static_cast<time_t>(-1)) return false;
  for (int day = 1; day < DAYS_OF_A_LEAP_YEAR; ++day) {
    time_t sample_at = first_day + day * SECONDS_PER_DAY;
    struct tm sample {};
    if (localtime_r(&sample_at, &sample) == nullptr || sample.tm_year != local.tm_year) break;
    if (sample.tm_gmtoff != year_start.tm_gmtoff) return true;
  }
  return false;
}

// TZ as set, or else the zone that /etc/localtime links to (the file's own
// name when it is no link into a zone directory).
std::string local_zone_name() {
  if (const char* tz = std::getenv("TZ")) return tz;
  char target[PATH_MAX];
  ssize_t length = ::readlink(LOCAL_ZONE_FILE, target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return LOCAL_ZONE_FILE;
  std::string path(target, static_cast<std::size_t>(length));
  std::size_t zone_at = path.rfind(ZONE_DIRECTORY);
  return zone_at == std::string::npos ? path : path.substr(zone_at + ZONE_DIRECTORY.size());
}

std::string zone_keeping_summer_time_at(time_t instant) {
  return offset_changes_within_year(instant) ? local_zone_name() : std::string();
}

// The file is replaced whole, so a program killed meanwhile leaves the old
// instant or the new one, never an empty file.
void write_clock_file(const std::string& path, const ClockFileLine& line) {
  replace_file_whole(path, clock_file_text(line), false);
}

}  // namespace

ClockInstant SystemClock::read_instant() {
  struct timespec now = system_now();
  return local_instant(now.tv_sec, now.tv_nsec);
}

void SystemClock::set_instant(const ClockInstant& wanted, ClockSetting, ClockType) {
  if (!is_settable_instant(wanted)) operation_failed("not a settable instant");
  set_system_clock(local_seconds(wanted.date, wanted.time),
                   static_cast<long>(wanted.hundredths) * NANOSECONDS_PER_HUNDREDTH);
}

std::string SystemClock::zone_keeping_summer_time() {
  return zone_keeping_summer_time_at(system_now().tv_sec);
}

FileClock::FileClock(std::string path) : path_(std::move(path)) {}

ClockFileLine FileClock::read_file() const {
  return read().line;
}

FileClock::Reading FileClock::read() const {
  std::string text;
  Reading reading;
  if (read_clock_text(path_, text)) {
    auto line = parse_clock_file(text);
    if (!line) cannot_be_understood("its first line must be " + std::string(CLOCK_FILE_FORMS));
    reading.line = *line;
  }
  reading.system = system_now();
  if (reading.line.kind == ClockFileLine::Kind::stopped) {
    reading.shown = reading.line.instant;
  } else {
    reading.shown =
        local_instant(reading.system.tv_sec + static_cast<time_t>(reading.line.offset_seconds),
                      reading.system.tv_nsec);
    int year = reading.shown.date.year;
    if (year < FIRST_SHOWN_YEAR || year > LAST_SHOWN_YEAR) {
      cannot_be_understood("its offset leaves the years 1 to 9999");
    }
  }
  return reading;
}

void FileClock::cannot_be_understood(const std::string& why) const {
  throw PlatformError("the clock file " + path_ + " cannot be understood: " + why);
}

ClockInstant FileClock::read_instant() {
  return read().shown;
}

std::string FileClock::zone_keeping_summer_time() {
  Reading current = read();
  if (current.line.kind == ClockFileLine::Kind::stopped) return "";
  return zone_keeping_summer_time_at(current.system.tv_sec +
                                     static_cast<time_t>(current.line.offset_seconds));
}

void FileClock::set_instant(const ClockInstant& wanted, ClockSetting, ClockType) {
  if (!is_settable_instant(wanted)) operation_failed("not a settable instant");
  show_instant(read(), wanted);
}

void FileClock::show_instant(const Reading& current, const ClockInstant& wanted) {
  ClockFileLine next = current.line;
  if (next.kind == ClockFileLine::Kind::stopped) {
    next.instant = wanted;
  } else {
    // Whole seconds only: the system's own hundredths go on running, and
    // from the half second on they round the shown time up.
    time_t shown_seconds = current.system.tv_sec + static_cast<time_t>(current.line.offset_seconds);
    if (current.system.tv_nsec >= HALF_SECOND_NANOSECONDS) ++shown_seconds;
    time_t wanted_seconds = local_seconds(wanted.date, wanted.time);
    next.offset_seconds += static_cast<long long>(wanted_seconds - shown_seconds);
  }
  write_clock_file(path_, next);
}

std::unique_ptr<Clock> make_clock(const char* choice) {
  if (choice == nullptr || *choice == '\0' || std::strcmp(choice, "system") == 0) {
    return std::make_unique<SystemClock>();
  }
  auto clock = std::make_unique<FileClock>(choice);
  clock->read_file();
  return clock;
}

}  // namespace kw
