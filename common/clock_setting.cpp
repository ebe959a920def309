/*
 * Joins the clock, its text forms and the calendar steps. A reading keeps the raw instant beside
 * the fields made from its texts; a setting parses its texts back into an instant and makes a
 * single set_instant call. The parsing comes first, so a refused text leaves the clock untouched.
 */
#include "common/clock_setting.h"

#include <string>

#include "common/error_path.h"
#include "common/text.h"

namespace kw {

namespace {

CalendarDate checked_date(std::string_view text) {
  auto date = parse_set_date(text);
  // The dereference below relies on operation_failed not returning.
  if (!date) operation_failed("not a settable date: " + std::string(text));
  return *date;
}

TimeOfDay checked_time(std::string_view text) {
  auto time = parse_set_time(text);
  if (!time) operation_failed("not a settable time: " + std::string(text));
  return *time;
}

// One reading's date and time as the steps' fields.
ClockReading reading_of(const ClockInstant& instant) {
  // The texts round the seconds but the instant does not: 10:00:00 with 70 hundredths gives the
  // field "01".
  return {instant,
          {TimeFields::from_time_text(clock_time_text_of(instant)),
           DateFields::from_date_text(clock_date_text_of(instant))}};
}

}  // namespace

ClockReading read_clock(Clock& clock) {
  return reading_of(clock.read_instant());
}

ClockReading read_clock_to_set(Clock& clock) {
  return reading_of(clock.read_instant_to_set());
}

Moment clock_moment(Clock& clock) {
  return read_clock(clock).moment;
}

void set_moment(Clock& clock, const Moment& moment, ClockSetting what, ClockType type) {
  ClockInstant wanted{checked_date(moment.date.date_text()), checked_time(moment.time.time_text()),
                      0};
  clock.set_instant(wanted, what, type);
}

void set_clock_date(Clock& clock, const ClockReading& as_read, std::string_view date,
                    ClockType type) {
  // Starting from the raw instant keeps its seconds and hundredths free of that rounding.
  ClockInstant wanted = as_read.instant;
  wanted.date = checked_date(date);
  clock.set_instant(wanted, ClockSetting::new_time, type);
}

void set_clock_time(Clock& clock, const ClockReading& as_read, std::string_view time,
                    ClockType type) {
  ClockInstant wanted{as_read.instant.date, checked_time(time), 0};
  clock.set_instant(wanted, ClockSetting::new_time, type);
}

void note_recorded_clock_type(Clock& clock, const ConfigFile& config) {
  SystemClockBeside* system_clock = clock.system_clock_beside();
  if (system_clock == nullptr) return;
  // The letter is tested before clock_type_in is asked for a type.
  char letter = last_char(config.line(LINE_CLOCK_TYPE));
  if (letter != 'S' && letter != 'W') return;
  system_clock->note_clock_type(clock_type_in(config));
}

}  // namespace kw
