#include "linux/clocks/rtc_clock.h"

#include <time.h>

#include "common/error_path.h"
#include "common/rtc_offset.h"
#include "linux/clocks/adjtime.h"
#include "linux/clocks/local_zone.h"
#include "linux/clocks/zone_offsets.h"
#include "linux/clocks/zone_rules.h"
#include "linux/clocks/zone_year.h"
#include "linux/process/linux_platform.h"

namespace kw {

namespace {

constexpr long SECONDS_PER_MINUTE = 60;
constexpr double NANOSECONDS_PER_SECOND = 1e9;
constexpr long HALF_SECOND_NANOSECONDS = 500'000'000;
constexpr std::string_view NOT_READ_AS_LOCAL_TIME =
    " does not say LOCAL: the system reads the RTC as UTC, and the RTC clock would move its UTC "
    "at every change; run timedatectl set-local-rtc 1";

// The zone's offset from UTC at `utc`: civil time's. The zone's own changes
// give it, as the C library would, without its conversions (whose first use
// reads the zone file a second time); only a zone that counts leap seconds
// needs the C library.
long civil_offset_at(time_t utc) {
  if (std::optional<long> offset = zone_offset_at(utc)) return *offset;
  struct tm local {};
  localtime_r(&utc, &local);
  return local.tm_gmtoff;
}

}  // namespace

RtcClock::RtcClock(RtcDevice device, std::unique_ptr<KernelClock> system_clock)
    : device_(std::move(device)), system_clock_(std::move(system_clock)) {}

ClockInstant RtcClock::read_instant() {
  return device_.read_fields();
}

ClockInstant RtcClock::read_instant_to_set() {
  if (std::optional<ClockInstant> fields = device_.read_valid_fields()) return *fields;
  struct timespec civil = system_clock_->utc_now();
  civil.tv_sec += civil_offset_at(civil.tv_sec);
  ClockInstant instant = utc_instant_of(civil);
  instant.hundredths = 0;
  return instant;
}

void RtcClock::set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) {
  if (!is_settable_instant(wanted)) operation_failed("not a settable instant");
  ClockInstant fields = wanted;
  fields.hundredths = 0;
  device_.set_fields(fields);
  if (what == ClockSetting::new_time) {
    struct timespec utc = utc_of(fields);
    utc.tv_sec -= offset_of(type_after, fields.date.year);
    system_clock_->set_utc(utc);
  }
  tell_kernel(type_after, fields.date.year);
}

const ZoneOffsets& RtcClock::offsets_in(int year) {
  if (!zone_offsets_ || zone_offsets_->first != year) {
    zone_offsets_.emplace(year, zone_offsets_in(year));
  }
  return zone_offsets_->second;
}

long RtcClock::offset_of(ClockType type, int year) {
  const ZoneOffsets& zone = offsets_in(year);
  return type == ClockType::summer ? zone.summer_seconds : zone.winter_seconds;
}

void RtcClock::tell_kernel(ClockType type, int year) {
  int minutes_west = static_cast<int>(-offset_of(type, year) / SECONDS_PER_MINUTE);
  if (system_clock_->zone_offset() != minutes_west) system_clock_->set_zone_offset(minutes_west);
}

RtcClock::Measure RtcClock::measure() {
  ClockInstant fields = device_.read_fields();
  struct timespec system = system_clock_->utc_now();
  Measure measure;
  measure.year = fields.date.year;
  measure.fields_ahead = static_cast<double>(utc_of(fields).tv_sec - system.tv_sec) -
                         static_cast<double>(system.tv_nsec) / NANOSECONDS_PER_SECOND;
  const ZoneOffsets& zone = offsets_in(measure.year);
  measure.offsets = {zone.winter_seconds, zone.summer_seconds, civil_offset_at(system.tv_sec)};
  return measure;
}

std::optional<ClockType> RtcClock::type_moved_elsewhere(ClockType recorded) {
  if (!system_clock_->synchronized()) return std::nullopt;
  Measure now = measure();
  if (judge_rtc_offset(now.fields_ahead, now.offsets, recorded).carries != RtcCarries::other_type) {
    return std::nullopt;
  }
  return other_type(recorded);
}

bool RtcClock::kernel_wrote_utc() {
  if (!system_clock_->kernel_writes_rtc()) return false;
  Measure now = measure();
  return kw::kernel_wrote_utc(true, now.fields_ahead, now.offsets);
}

std::optional<ClockType> RtcClock::set_change_made_twice_right(ClockType recorded) {
  if (!system_clock_->synchronized()) return std::nullopt;
  Measure now = measure();
  if (!judge_rtc_offset(now.fields_ahead, now.offsets, recorded).hour_from_civil_time) {
    return std::nullopt;
  }
  struct timespec civil = system_clock_->utc_now();
  civil.tv_sec += now.offsets.civil_seconds;
  // The nearest whole second: the fields keep no fraction.
  if (civil.tv_nsec >= HALF_SECOND_NANOSECONDS) ++civil.tv_sec;
  civil.tv_nsec = 0;
  device_.set_fields(utc_instant_of(civil));
  ClockType civil_type = now.offsets.civil_seconds == now.offsets.summer_seconds
                             ? ClockType::summer
                             : ClockType::winter;
  tell_kernel(civil_type, now.year);
  return civil_type;
}

bool RtcClock::step_stale_system_clock(ClockType recorded) {
  if (system_clock_->synchronized()) return false;
  Measure now = measure();
  // The fields an hour above the recorded type's offset: the system clock
  // stands an hour behind the UTC they stand for.
  int hours = hours_off(now.fields_ahead, now.offsets.of(recorded));
  if (hours == 0) return false;
  // An exact hour keeps the system clock's own fraction of a second, and
  // the RTC's drift.
  struct timespec stepped = system_clock_->utc_now();
  stepped.tv_sec += static_cast<time_t>(hours) * ONE_HOUR_SECONDS;
  system_clock_->set_utc(stepped);
  // The start that read the RTC with the other offset gave the kernel that
  // offset too.
  tell_kernel(recorded, now.year);
  return true;
}

std::string RtcClock::zone_keeping_no_summer_time() {
  time_t now = system_clock_->utc_now().tv_sec;
  return keeps_summer_time_in_year_of(now) ? std::string() : local_zone_name();
}

// The year of civil time: an RTC that holds no valid time has none.
void RtcClock::note_clock_type(ClockType type) {
  time_t now = system_clock_->utc_now().tv_sec;
  tell_kernel(type, static_cast<int>(utc_year_of(now + civil_offset_at(now))));
}

std::unique_ptr<Clock> make_rtc_clock(const std::string& device, const char* system_clock_file) {
  std::string adjtime = adjtime_file();
  if (rtc_reading(adjtime) != RtcReading::local) {
    throw PlatformError(adjtime + std::string(NOT_READ_AS_LOCAL_TIME));
  }
  return std::make_unique<RtcClock>(RtcDevice(device), make_kernel_clock(system_clock_file));
}

}  // namespace kw
