#include "linux/clocks/rtc_clock.h"

#include <cmath>

#include "common/error_path.h"
#include "linux/clocks/adjtime.h"
#include "linux/process/linux_platform.h"
#include "linux/clocks/local_zone.h"
#include "linux/clocks/zone_offsets.h"

namespace kw {

namespace {

constexpr long SECONDS_PER_MINUTE = 60;
constexpr double NANOSECONDS_PER_SECOND = 1e9;
constexpr time_t SUMMER_HOUR_SECONDS = 60 * 60;
// How far two clocks read one after the other may stand apart and still
// count as standing at the offset looked for.
constexpr double MEASURING_TOLERANCE_SECONDS = 2;
constexpr std::string_view NOT_READ_AS_LOCAL_TIME =
    " does not say LOCAL: the system reads the RTC as UTC, and the RTC clock would move its UTC "
    "at every change; run timedatectl set-local-rtc 1";

ClockType other_type(ClockType type) {
  return type == ClockType::summer ? ClockType::winter : ClockType::summer;
}

bool stands_at(double seconds, double wanted) {
  return std::fabs(seconds - wanted) <= MEASURING_TOLERANCE_SECONDS;
}

}  // namespace

RtcClock::RtcClock(RtcDevice device, std::unique_ptr<KernelClock> system_clock)
    : device_(std::move(device)), system_clock_(std::move(system_clock)) {}

ClockInstant RtcClock::read_instant() {
  return device_.read_fields();
}

void RtcClock::set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) {
  if (!is_settable_instant(wanted)) operation_failed("not a settable instant");
  ClockInstant fields = wanted;
  fields.hundredths = 0;
  device_.set_fields(fields);
  if (what == ClockSetting::new_time) {
    struct timespec utc = utc_of(fields);
    utc.tv_sec -= zone_offset_of(type_after, fields.date.year);
    system_clock_->set_utc(utc);
  }
  tell_kernel(type_after, fields.date.year);
}

void RtcClock::tell_kernel(ClockType type, int year) {
  system_clock_->set_zone_offset(
      static_cast<int>(-zone_offset_of(type, year) / SECONDS_PER_MINUTE));
}

double RtcClock::fields_ahead_of_system_clock(int& fields_year) {
  ClockInstant fields = device_.read_fields();
  struct timespec system = system_clock_->utc_now();
  fields_year = fields.date.year;
  return static_cast<double>(utc_of(fields).tv_sec - system.tv_sec) -
         static_cast<double>(system.tv_nsec) / NANOSECONDS_PER_SECOND;
}

std::optional<ClockType> RtcClock::type_moved_elsewhere(ClockType recorded) {
  if (!system_clock_->synchronized()) return std::nullopt;
  int year = 0;
  double ahead = fields_ahead_of_system_clock(year);
  ClockType other = other_type(recorded);
  if (stands_at(ahead, static_cast<double>(zone_offset_of(other, year)))) return other;
  return std::nullopt;
}

bool RtcClock::step_stale_system_clock(ClockType recorded) {
  if (system_clock_->synchronized()) return false;
  int year = 0;
  double ahead = fields_ahead_of_system_clock(year);
  // The system clock less the UTC the fields stand for.
  double behind_fields = static_cast<double>(zone_offset_of(recorded, year)) - ahead;
  time_t step = 0;
  if (stands_at(behind_fields, SUMMER_HOUR_SECONDS)) step = -SUMMER_HOUR_SECONDS;
  if (stands_at(behind_fields, -SUMMER_HOUR_SECONDS)) step = SUMMER_HOUR_SECONDS;
  if (step == 0) return false;
  // An exact hour keeps the system clock's own fraction of a second.
  struct timespec stepped = system_clock_->utc_now();
  stepped.tv_sec += step;
  system_clock_->set_utc(stepped);
  return true;
}

std::string RtcClock::zone_keeping_no_summer_time() {
  time_t now = system_clock_->utc_now().tv_sec;
  return keeps_summer_time_in_year_of(now) ? std::string() : local_zone_name();
}

void RtcClock::note_clock_type(ClockType type) {
  tell_kernel(type, device_.read_fields().date.year);
}

std::unique_ptr<Clock> make_rtc_clock(const std::string& device, const char* system_clock_file) {
  std::string adjtime = adjtime_file();
  if (rtc_reading(adjtime) != RtcReading::local) {
    throw PlatformError(adjtime + std::string(NOT_READ_AS_LOCAL_TIME));
  }
  return std::make_unique<RtcClock>(RtcDevice(device), make_kernel_clock(system_clock_file));
}

}  // namespace kw
