#include "wavewarden/year_rule.h"

#include <memory>
#include <optional>

#include "common/items.h"
#include "common/text.h"
#include "wavewarden/guard_steps.h"
#include "wavewarden/messages.h"

namespace kw::guard {

namespace {

constexpr std::string_view NO_RULE_1 =
    "Kronwave can't change summertime or wintertime in your time";
constexpr std::string_view NO_RULE_2 = "You must change new config for new year!";

constexpr std::string_view COMMENT_MARK = ";";
constexpr std::string_view HEADING_MARK = "YE";
constexpr int ITEMS_READ = 10;
// The year line must come before this item, counting each comment or heading
// before it once more.
constexpr int FIRST_ITEM_LIMIT = 2;

constexpr double MONTH_LIMIT = 13;
constexpr double DAY_LIMIT = 32;

constexpr std::size_t FIELD_WIDTH = 2;
constexpr std::size_t YEAR_WIDTH = 4;
constexpr std::size_t SPRING_MONTH_AT = 7;
constexpr std::size_t SPRING_DAY_AT = 13;
constexpr std::size_t AUTUMN_MONTH_AT = 19;
constexpr std::size_t AUTUMN_DAY_AT = 26;
constexpr std::size_t SPRING_HOUR_AT = 31;
constexpr std::size_t AUTUMN_HOUR_AT = 34;

std::string field_at(std::string_view item, std::size_t from) {
  return std::string(chars_at(item, from, FIELD_WIDTH));
}

ChangeDecision decided(bool change) {
  return change ? ChangeDecision::change : ChangeDecision::no_change;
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
    if (now.day == spring_day) return decided(now.hour < text_value(rule.spring_hour));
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

bool is_comment_or_heading(std::string_view item) {
  return item.starts_with(COMMENT_MARK) || item.starts_with(HEADING_MARK);
}

// The year line among the first items, or nothing when the search gives up.
std::optional<std::string> search_year_line(InputFile& file, std::string_view year) {
  ItemReader reader(file);
  int limit = FIRST_ITEM_LIMIT;
  for (int i = 1; i <= ITEMS_READ; ++i) {
    if (i == limit) return std::nullopt;
    std::optional<std::string> item = reader.next_item();
    if (!item) throw OperationFailed("the event file ends before the year line");
    if (is_comment_or_heading(*item)) {
      ++limit;
    } else if (first_chars(*item, YEAR_WIDTH) == year) {
      return item;
    }
  }
  return std::nullopt;
}

}  // namespace

YearRule YearRule::from_year_line(std::string_view item) {
  return {field_at(item, SPRING_MONTH_AT), field_at(item, SPRING_DAY_AT),
          field_at(item, AUTUMN_MONTH_AT), field_at(item, AUTUMN_DAY_AT),
          field_at(item, SPRING_HOUR_AT),  field_at(item, AUTUMN_HOUR_AT)};
}

ChangeDecision change_due(char clock_type, const YearRule& rule, const SwitchMoment& moment) {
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
  state.os.console.print_line(NO_RULE_1);
  end_with(state, NO_RULE_2);
}

YearRule find_year_rule(GuardState& state) {
  std::string event_file = state.config_dir + std::string(EVENT_FILE_NAME);
  state.error_path = [&state, event_file] {
    end_with(state, std::string(ERROR_PREFIX) + event_file + std::string(FILE_NOT_FOUND));
  };
  std::unique_ptr<InputFile> file = state.os.files.open_for_reading(event_file);

  state.error_path = [&state] { on_switch_failed(state); };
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
