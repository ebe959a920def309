/*
 * Takes one reading of the system clock, the kernel's synchronisation state and the time zone, and
 * turns that reading into lines of the report. read_machine_time fills a MachineTime by value; the
 * show functions only read state.machine, so it must be filled before they run. Local time, year
 * and offsets all come from the same UTC second, so the lines cannot contradict each other when a
 * second or a year turns between two of them.
 */
#include "status/machine_time.h"

#include "linux/clocks/local_zone.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {
constexpr int TM_BASE_YEAR = 1900;
// TZ=":NAME" names a zone file as TZ=NAME does.
constexpr char ZONE_FILE_MARK = ':';
constexpr const char* LOCAL_TIME_FORM = "%Y-%m-%d %H:%M:%S %Z";
constexpr std::size_t LOCAL_TIME_MOST_CHARS = 64;

std::string local_time_text(const struct tm& local) {
  char text[LOCAL_TIME_MOST_CHARS];
  std::size_t length = strftime(text, sizeof text, LOCAL_TIME_FORM, &local);
  // strftime returns 0 when the text does not fit and then leaves the buffer's contents
  // unspecified, so the string is built from the length and comes out empty in that case.
  return std::string(text, length);
}

std::string zone_text(const MachineTime& machine) {
  std::string year = std::to_string(machine.year());
  if (!machine.keeps_summer_time) {
    return machine.zone + " (" + offset_text(machine.offsets.winter_seconds) + " all of " + year +
           ", no summer time)";
  }
  return machine.zone + " (winter " + offset_text(machine.offsets.winter_seconds) + ", summer " +
         offset_text(machine.offsets.summer_seconds) + " in " + year + ")";
}

}  // namespace

int MachineTime::year() const {
  // tm_year counts from 1900, so 126 gives 2026.
  return local.tm_year + TM_BASE_YEAR;
}

std::string MachineTime::zone_name() const {
  // The test for empty must come first, as front() needs a character. One mark is dropped:
  // ":Europe/Amsterdam" gives "Europe/Amsterdam".
  return !zone.empty() && zone.front() == ZONE_FILE_MARK ? zone.substr(1) : zone;
}

MachineTime read_machine_time(KernelClock& kernel) {
  MachineTime machine;
  machine.utc = kernel.utc_now();
  machine.synchronized = kernel.synchronized();
  machine.kernel_writes_rtc = kernel.kernel_writes_rtc();
  // This must come before the offsets are read, because year() takes the year from local. It is
  // the local year: 23:30 UTC on 31 December already belongs to the next year at +01:00.
  localtime_r(&machine.utc.tv_sec, &machine.local);
  machine.zone = local_zone_name();
  machine.offsets = zone_offsets_in(machine.year());
  machine.keeps_summer_time = keeps_summer_time_in_year_of(machine.utc.tv_sec);
  return machine;
}

void show_system_clock(StatusState& state) {
  const MachineTime& machine = state.machine;
  state.report.show(UTC_LABEL, instant_text(utc_instant_of(machine.utc)) + " UTC");
  state.report.show(LOCAL_TIME_LABEL, local_time_text(machine.local));
  state.report.show(ZONE_LABEL, zone_text(machine));
  // The RTC clock keeps civil time only where the zone changes it.
  if (state.rtc_in_use() && !machine.keeps_summer_time) {
    state.report.wrong("the zone " + machine.zone + " keeps no summer time in " +
                           std::to_string(machine.year()) + ": the guard has no change to make",
                       "run timedatectl set-timezone ZONE, the machine's own zone (as "
                       "Europe/Amsterdam)");
  }
}

void show_synchronization(StatusState& state) {
  state.report.show(SYNCHRONIZED_LABEL, state.machine.synchronized ? "yes" : "no");
}

}  // namespace kw::status
