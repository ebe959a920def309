/*
 * Turns a Moment's text fields into whole seconds and back, so that undoing a clock step is plain
 * arithmetic that carries over midnight, month and year ends. record_clock_step runs the rewrite
 * with a handler in force that calls take_back_step on failure. That reads the clock anew at that
 * point, which keeps the time run since the step.
 */
#include "common/clock_step.h"

#include <chrono>

#include "common/clock_setting.h"
#include "common/text.h"

namespace kw {

namespace {

using std::chrono::sys_seconds;

int field_number(std::string_view field) {
  return static_cast<int>(text_value(field));
}

sys_seconds instant_of(const Moment& moment) {
  using namespace std::chrono;
  year_month_day date{year{field_number(moment.date.year)},
                      month{static_cast<unsigned>(field_number(moment.date.month))},
                      day{static_cast<unsigned>(field_number(moment.date.day))}};
  return sys_days{date} + hours{field_number(moment.time.hour)} +
         minutes{field_number(moment.time.minute)} + seconds{field_number(moment.time.second)};
}

// Holds for 0 to 99 only: 7 gives "07".
std::string two_digits(long value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

Moment moment_of(sys_seconds instant) {
  using namespace std::chrono;
  // floor rounds instants before 1970 down to their own midnight too, so the time of day below is
  // never negative.
  sys_days day_start = floor<days>(instant);
  year_month_day date{day_start};
  hh_mm_ss time{instant - day_start};
  std::string year = std::to_string(static_cast<int>(date.year()));
  return {{two_digits(time.hours().count()), two_digits(time.minutes().count()),
           two_digits(time.seconds().count())},
          {two_digits(static_cast<unsigned>(date.month())),
           two_digits(static_cast<unsigned>(date.day())), year}};
}

}  // namespace

sys_seconds seconds_of(const Moment& moment) {
  return instant_of(moment);
}

Moment moment_at(sys_seconds instant) {
  return moment_of(instant);
}

void take_back_step(Clock& clock, const ClockStep& step) {
  if (step.from == step.to) return;
  // With `from` 02:00:00, `to` 03:00:00 and the clock now at 03:00:05, elapsed is 5 s and the
  // clock is set to 02:00:05.
  auto elapsed = instant_of(clock_moment(clock)) - instant_of(step.to);
  set_moment(clock, moment_of(instant_of(step.from) + elapsed), step.what, step.type_before);
}

void record_clock_step(Clock& clock, ErrorPath& error_path, const ClockStep& step,
                       const std::function<void()>& record) {
  // A clock that refuses to go back leaves the handler before to report.
  ErrorPath before = error_path;
  HandlerInScope taking_back(error_path, [&clock, step, before] {
    ignore_failure([&clock, &step] { take_back_step(clock, step); });
    if (before) before();
  });
  record();
}

}  // namespace kw
