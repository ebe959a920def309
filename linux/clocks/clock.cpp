#include "linux/clocks/clock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/error_path.h"
#include "linux/clocks/adjtime.h"
#include "linux/clocks/broken_down_time.h"
#include "linux/clocks/kernel_clock.h"
#include "linux/clocks/local_zone.h"
#include "linux/clocks/rtc_clock.h"
#include "linux/files/files.h"
#include "linux/files/whole_files.h"
#include "linux/files/write_all.h"
#include "linux/process/linux_platform.h"

namespace kw {

namespace {

constexpr long NANOSECONDS_PER_HUNDREDTH = 10'000'000;
constexpr long HALF_SECOND_NANOSECONDS = 500'000'000;
constexpr std::string_view RTC_CHOICE = "rtc";
constexpr std::string_view RTC_DEVICE_PREFIX = "rtc:";

struct timespec system_now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// The zone's own changes give the local time, as the C library would,
// without its conversions.
ClockInstant local_instant(time_t seconds, long nanoseconds) {
  if (std::optional<long> offset = zone_offset_at(seconds)) {
    return utc_instant_of({seconds + *offset, nanoseconds});
  }
  struct tm local {};
  if (localtime_r(&seconds, &local) == nullptr) return ClockInstant{};
  return instant_of(local, static_cast<int>(nanoseconds / NANOSECONDS_PER_HUNDREDTH));
}

// The system's seconds of a local date and time; a failure when the system
// cannot represent it.
time_t local_seconds(const CalendarDate& date, const TimeOfDay& time) {
  struct tm local = broken_down_of({date, time, 0});
  time_t seconds = mktime(&local);
  if (seconds == static_cast<time_t>(-1)) operation_failed("the local time does not exist");
  return seconds;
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
  text = read_at_most_or_give_up(fd, path, CLOCK_FILE_MOST_BYTES);
  return true;
}

// The file is replaced whole, so a program killed meanwhile leaves the old
// instant or the new one, never an empty file.
void write_clock_file(const std::string& path, const ClockFileLine& line) {
  replace_file_whole(path, clock_file_text(line), false);
}

}  // namespace

SystemClock::SystemClock(std::unique_ptr<KernelClock> system_clock, RtcDevice rtc)
    : system_clock_(std::move(system_clock)), rtc_(std::move(rtc)) {}

ClockInstant SystemClock::read_instant() {
  struct timespec now = system_clock_->utc_now();
  return local_instant(now.tv_sec, now.tv_nsec);
}

void SystemClock::set_instant(const ClockInstant& wanted, ClockSetting, ClockType) {
  if (!is_settable_instant(wanted)) operation_failed("not a settable instant");
  struct timespec utc {};
  utc.tv_sec = local_seconds(wanted.date, wanted.time);
  utc.tv_nsec = static_cast<long>(wanted.hundredths) * NANOSECONDS_PER_HUNDREDTH;
  system_clock_->set_utc(utc);
  keep_in_rtc(utc);
}

void SystemClock::keep_in_rtc(const struct timespec& utc) {
  // The setting stands whatever becomes of the RTC; a failure there has
  // added its reason line (no RTC at all among them).
  ignore_failure([&] {
    bool local = rtc_reading(adjtime_file()) == RtcReading::local;
    rtc_.set_fields(local ? local_instant(utc.tv_sec, 0) : utc_instant_of({utc.tv_sec, 0}));
  });
}

std::string SystemClock::zone_keeping_summer_time() {
  return zone_keeping_summer_time_at(system_clock_->utc_now().tv_sec);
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

ClockRunning FileClock::running() {
  return read_file().kind == ClockFileLine::Kind::stopped ? ClockRunning::stopped
                                                          : ClockRunning::with_system_clock;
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

bool choice_names_a_clock(std::string_view choice) {
  constexpr std::string_view SYSTEM_CHOICE = "system";
  constexpr std::string_view HERE = "./";
  if (choice.empty() || choice == SYSTEM_CHOICE || choice == RTC_CHOICE) return true;
  if (choice.starts_with(RTC_DEVICE_PREFIX)) {
    return choice.substr(RTC_DEVICE_PREFIX.size()).starts_with('/');
  }
  return choice.starts_with('/') || choice.starts_with(HERE);
}

ChosenClock chosen_clock(const char* choice) {
  if (choice == nullptr || *choice == '\0' || std::strcmp(choice, "system") == 0) return {};
  std::string_view chosen = choice;
  if (chosen == RTC_CHOICE) return {ChosenClock::Kind::rtc, ""};
  if (chosen.starts_with(RTC_DEVICE_PREFIX)) {
    return {ChosenClock::Kind::rtc, std::string(chosen.substr(RTC_DEVICE_PREFIX.size()))};
  }
  return {ChosenClock::Kind::clock_file, choice};
}

std::unique_ptr<Clock> make_clock(const char* choice) {
  const char* system_clock_file = std::getenv("KRONWAVE_SYSTEM_CLOCK");
  ChosenClock chosen = chosen_clock(choice);
  switch (chosen.kind) {
    case ChosenClock::Kind::rtc:
      return make_rtc_clock(chosen.device_or_file, system_clock_file);
    case ChosenClock::Kind::clock_file: {
      auto clock = std::make_unique<FileClock>(chosen.device_or_file);
      clock->read_file();
      return clock;
    }
    case ChosenClock::Kind::system_clock:
      break;
  }
  return std::make_unique<SystemClock>(make_kernel_clock(system_clock_file), RtcDevice(""));
}

}  // namespace kw
