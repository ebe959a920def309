#include "wavewarden/year_rule.h"

#include <memory>
#include <optional>

#include "common/items.h"
#include "common/text.h"
#include "common/year_line.h"
#include "wavewarden/guard_steps.h"

namespace kw::guard {

namespace {

// The most of the event file that the year line is looked for in, as much
// as a configuration holds; the maker's files hold well under 1 KiB.
constexpr std::size_t EVENT_FILE_MOST_BYTES = 64 * 1024;

constexpr double MONTH_LIMIT = 13;
constexpr double DAY_LIMIT = 32;
constexpr double FIRST_MONTH = 1;
constexpr double LAST_MONTH = 12;

// The year line's layout, shared with the event-file maker.
using year_line::AUTUMN_DAY_AT, year_line::AUTUMN_HOUR_AT, year_line::AUTUMN_MONTH_AT;
using year_line::FIELD_WIDTH, year_line::SPRING_DAY_AT, year_line::SPRING_HOUR_AT;
using year_line::SPRING_MONTH_AT, year_line::YEAR_WIDTH;

std::string field_at(std::string_view item, std::size_t from) {
  return std::string(chars_at(item, from, FIELD_WIDTH));
}

ChangeDecision decided(bool change) {
  return change ? ChangeDecision::change : ChangeDecision::no_change;
}

// A summer-time clock on the spring day shows one hour more than winter
// time: up to the end of the spring hour itself, winter time still runs.
bool before_spring_on_summer_clock(const YearRule& rule, const SwitchMoment& now) {
  return now.hour < text_value(rule.spring_hour) + 1;
}

// The clock shows summer time; a change goes back to winter time.
ChangeDecision summer_clock_due(const YearRule& rule, const SwitchMoment& now) {
  double spring_month = text_value(rule.spring_month);
  double spring_day = text_value(rule.spring_day);
  double autumn_month = text_value(rule.autumn_month);
  if (autumn_month > MONTH_LIMIT) return ChangeDecision::bad_rule;
  if (now.month < spring_month) return ChangeDecision::change;
  if (now.month == spring_month) {
    if (spring_day > DAY_LIMIT) return ChangeDecision::bad_rule;
    if (now.day == spring_day) return decided(before_spring_on_summer_clock(rule, now));
    return decided(now.day < spring_day);
  }
  if (now.month > autumn_month) return ChangeDecision::change;
  if (now.month == autumn_month) {
    if (text_value(rule.autumn_day) > DAY_LIMIT) return ChangeDecision::bad_rule;
    if (now.day_text > rule.autumn_day) return ChangeDecision::change;
    if (now.day_text == rule.autumn_day) {
      return decided(now.hour >= text_value(rule.autumn_hour));
    }
  }
  return ChangeDecision::no_change;
}

// The clock shows winter time; a change goes forward to summer time.
ChangeDecision winter_clock_due(const YearRule& rule, const SwitchMoment& now) {
  double spring_month = text_value(rule.spring_month);
  double spring_day = text_value(rule.spring_day);
  double autumn_month = text_value(rule.autumn_month);
  double autumn_day = text_value(rule.autumn_day);
  if (spring_month > MONTH_LIMIT) return ChangeDecision::bad_rule;
  if (now.month < autumn_month) {
    if (now.month > spring_month) return ChangeDecision::change;
    if (now.month < spring_month) return ChangeDecision::no_change;
    if (spring_day > DAY_LIMIT) return ChangeDecision::bad_rule;
    if (now.day == spring_day) return decided(now.hour >= text_value(rule.spring_hour));
    return decided(now.day > spring_day);
  }
  if (now.month == autumn_month) {
    if (autumn_day > DAY_LIMIT) return ChangeDecision::bad_rule;
    // Winter time before the hour ahead of the autumn change was put back too early.
    if (now.day == autumn_day) return decided(now.hour < text_value(rule.autumn_hour) - 1);
    return decided(now.day < autumn_day);
  }
  return ChangeDecision::no_change;
}

// Where today stands against one change day.
enum class DayOrder { before, on, after };

DayOrder against_change_day(const SwitchMoment& now, double month, double day) {
  if (now.month != month) return now.month < month ? DayOrder::before : DayOrder::after;
  if (now.day != day) return now.day < day ? DayOrder::before : DayOrder::after;
  return DayOrder::on;
}

bool is_calendar_month(double month) {
  return month >= FIRST_MONTH && month <= LAST_MONTH;
}

// A year line whose autumn change comes before its spring change, both on
// months of the calendar: summer time runs from the spring change to the end
// of the year and from its start to the autumn change. Every other line,
// one with a month beyond the calendar included, is read as a northern one.
bool is_southern_year(const YearRule& rule) {
  double spring_month = text_value(rule.spring_month);
  double autumn_month = text_value(rule.autumn_month);
  if (!is_calendar_month(spring_month) || !is_calendar_month(autumn_month)) return false;
  if (autumn_month != spring_month) return autumn_month < spring_month;
  return text_value(rule.autumn_day) < text_value(rule.spring_day);
}

// A southern year, with the hour rules of the northern one: summer time
// begins at `spring_hour` of winter time and ends at `autumn_hour` of summer
// time, and winter time on the autumn day before the hour ahead of
// `autumn_hour` was put back too early.
ChangeDecision southern_due(char clock_type, const YearRule& rule, const SwitchMoment& now) {
  double spring_day = text_value(rule.spring_day);
  double autumn_day = text_value(rule.autumn_day);
  if (spring_day > DAY_LIMIT || autumn_day > DAY_LIMIT) return ChangeDecision::bad_rule;
  DayOrder spring = against_change_day(now, text_value(rule.spring_month), spring_day);
  DayOrder autumn = against_change_day(now, text_value(rule.autumn_month), autumn_day);
  double spring_hour = text_value(rule.spring_hour);
  double autumn_hour = text_value(rule.autumn_hour);
  if (clock_type == 'S') {
    bool winter_begun =
        autumn == DayOrder::after || (autumn == DayOrder::on && now.hour >= autumn_hour);
    bool summer_not_begun = spring == DayOrder::before ||
                            (spring == DayOrder::on && before_spring_on_summer_clock(rule, now));
    return decided(winter_begun && summer_not_begun);
  }
  bool summer_not_ended =
      autumn == DayOrder::before || (autumn == DayOrder::on && now.hour < autumn_hour - 1);
  bool summer_begun =
      spring == DayOrder::after || (spring == DayOrder::on && now.hour >= spring_hour);
  return decided(summer_not_ended || summer_begun);
}

// This year's line where the guard looks for it, or nothing when the search
// gives up.
std::optional<std::string> search_year_line(InputFile& file, std::string_view year) {
  ItemReader reader(file, EVENT_FILE_MOST_BYTES);
  std::optional<std::string> item = year_line::first_year_item(reader);
  if (!item || first_chars(*item, YEAR_WIDTH) != year) return std::nullopt;
  return item;
}

}  // namespace

YearRule YearRule::from_year_line(std::string_view item) {
  return {field_at(item, SPRING_MONTH_AT), field_at(item, SPRING_DAY_AT),
          field_at(item, AUTUMN_MONTH_AT), field_at(item, AUTUMN_DAY_AT),
          field_at(item, SPRING_HOUR_AT),  field_at(item, AUTUMN_HOUR_AT)};
}

ChangeDecision change_due(char clock_type, const YearRule& rule, const SwitchMoment& moment) {
  if ((clock_type == 'S' || clock_type == 'W') && is_southern_year(rule)) {
    return southern_due(clock_type, rule, moment);
  }
  switch (clock_type) {
    case 'S':
      return summer_clock_due(rule, moment);
    case 'W':
      return winter_clock_due(rule, moment);
    default:
      return ChangeDecision::unknown_clock_type;
  }
}

void on_switch_failed(GuardState& state) {
  end_with(state, Ending::no_year_rule);
}

YearRule find_year_rule(GuardState& state) {
  std::string event_file = state.config_dir + std::string(EVENT_FILE_NAME);
  std::unique_ptr<InputFile> file;
  {
    HandlerInScope opening(state.error_path, [&state, event_file] {
      end_with(state, Ending::file_not_found, event_file);
    });
    file = state.os.files.open_for_reading(event_file);
  }
  HandlerInScope reading(state.error_path, [&state] { on_switch_failed(state); });
  if (state.share_mode) file->lock_file();
  std::optional<std::string> year_line =
      search_year_line(*file, chars_at(state.today, 7, YEAR_WIDTH));
  if (!year_line) {
    if (state.share_mode) file->unlock_file();
    on_switch_failed(state);
  }
  return YearRule::from_year_line(*year_line);
}

}  // namespace kw::guard
