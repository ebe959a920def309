/*
 * Converts between clock instants and their texts in both directions. The parsers cut fields off
 * the front of a shrinking string_view with take_number and take_separator, give nothing at the
 * first mismatch, and check ranges once the fields are read, so a date or time of day that comes
 * back is a real one. The writers build their texts in a ClockText, a fixed buffer sized for the
 * longest line, and do not check the ranges of what they are given.
 */
#include "common/clock_instant.h"

#include <algorithm>

namespace kw {

namespace {

constexpr int MONTHS_IN_YEAR = 12;
constexpr int HOURS_IN_DAY = 24;
constexpr int MINUTES_IN_HOUR = 60;
constexpr int SECONDS_IN_MINUTE = 60;
constexpr int HUNDREDTHS_ROUNDING_UP = 50;
constexpr int HUNDREDTHS_PER_SECOND = 100;
constexpr int CENTURY_OF_TWO_DIGIT_YEARS = 1900;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Takes a run of `min_digits` to `max_digits` digits from the front of `text`.
std::optional<int> take_number(std::string_view& text, std::size_t min_digits,
                               std::size_t max_digits) {
  // Callers ask for at most four digits, so the value cannot overflow an int. Digits beyond the
  // maximum stay in `text`, where the separator or end test that follows refuses them: "123-" read
  // with a maximum of 2 leaves "3-". When there are too few digits, `text` is left unchanged.
  std::size_t count = 0;
  int value = 0;
  while (count < text.size() && count < max_digits && is_digit(text[count])) {
    value = value * 10 + (text[count] - '0');
    ++count;
  }
  if (count < min_digits) return std::nullopt;
  text.remove_prefix(count);
  return value;
}

// Takes one character of `SEPARATORS` from the front of `text`.
bool take_separator(std::string_view& text, std::string_view SEPARATORS) {
  if (text.empty() || SEPARATORS.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12 already, as it indexes the table.
int days_in_month(int year, int month) {
  static constexpr int days[MONTHS_IN_YEAR] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  return days[month - 1];
}

bool is_time_of_day(const TimeOfDay& time) {
  return time.hour >= 0 && time.hour < HOURS_IN_DAY && time.minute >= 0 &&
         time.minute < MINUTES_IN_HOUR && time.second >= 0 && time.second < SECONDS_IN_MINUTE;
}

// A clock text formed in place: separators and numbers as printf's "%0*d"
// and "%+lld" give them.
class ClockText {
 public:
  // Callers must stay within bytes_, which has room for 7 * 21 + 8 = 155 characters. A new text
  // form with more numbers or separators needs the limits below raised.
  void add(char c) { bytes_[size_++] = c; }

  // `value` in decimal, a "-" before it when negative ("+" as well when not,
  // with `plus_sign`), zeros after the sign filling it to `width` characters.
  void add_number(long long value, std::size_t width, bool plus_sign = false) {
    char digits[MAX_NUMBER_CHARS];
    std::size_t count = 0;
    // Digits from the last, taken from a magnitude that cannot overflow.
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // The body runs at least once, so 0 still yields the digit "0".
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0 || plus_sign) {
      add(value < 0 ? '-' : '+');
      if (width > 0) --width;
    }
    // The sign has already used up one character of the width. For 7 in width 2, one digit was
    // collected, one zero is added, and the text is "07". A number longer than its width is
    // written in full.
    for (; width > count; --width) add('0');
    while (count > 0) add(digits[--count]);
  }

  std::string text() const { return std::string(bytes_, size_); }

 private:
  static constexpr std::size_t MAX_NUMBER_CHARS = 20;  // the digits of a long long
  static constexpr std::size_t MAX_WIDTH = 4;          // of a number filled with zeros
  static constexpr std::size_t MAX_NUMBERS = 7;        // of a clock file's stopped line
  static constexpr std::size_t MAX_SEPARATORS = 8;
  // A number takes its width, or its sign and digits where they are longer.
  char bytes_[MAX_NUMBERS * std::max(MAX_WIDTH, 1 + MAX_NUMBER_CHARS) + MAX_SEPARATORS];
  std::size_t size_ = 0;
};

std::optional<ClockInstant> parse_stopped_line(std::string_view line) {
  ClockInstant instant;
  auto year = take_number(line, 4, 4);
  if (!year || !take_separator(line, "-")) return std::nullopt;
  auto month = take_number(line, 2, 2);
  if (!month || !take_separator(line, "-")) return std::nullopt;
  auto day = take_number(line, 2, 2);
  if (!day || !take_separator(line, " ")) return std::nullopt;
  auto hour = take_number(line, 2, 2);
  if (!hour || !take_separator(line, ":")) return std::nullopt;
  auto minute = take_number(line, 2, 2);
  if (!minute || !take_separator(line, ":")) return std::nullopt;
  auto second = take_number(line, 2, 2);
  if (!second) return std::nullopt;
  // The fraction is optional, but a "." must be followed by exactly two digits: ".5" is refused,
  // and ".50" is 50 hundredths.
  if (take_separator(line, ".")) {
    auto hundredths = take_number(line, 2, 2);
    if (!hundredths) return std::nullopt;
    instant.hundredths = *hundredths;
  }
  if (!line.empty()) return std::nullopt;
  instant.date = {*year, *month, *day};
  instant.time = {*hour, *minute, *second};
  // Only the calendar is checked here, not the settable years, so a stopped clock may stand at a
  // date outside 1980 to 2099.
  if (!is_calendar_date(instant.date) || !is_time_of_day(instant.time)) return std::nullopt;
  return instant;
}

std::optional<long long> parse_offset_line(std::string_view line) {
  // The sign is required, even for a positive offset. It also tells this form from a stopped line,
  // which starts with a digit.
  if (line.empty() || (line.front() != '+' && line.front() != '-')) return std::nullopt;
  bool negative = line.front() == '-';
  line.remove_prefix(1);
  // Twelve digits stay far below the limit of a long long, so the sum below cannot overflow.
  constexpr std::size_t MAX_OFFSET_DIGITS = 12;
  if (line.empty() || line.size() > MAX_OFFSET_DIGITS) return std::nullopt;
  long long value = 0;
  for (char c : line) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::string_view first_line(std::string_view text) {
  // Without a line break, find gives npos and the whole text is the line. Trailing blanks and a
  // carriage return are dropped, while leading blanks stay and make the line unreadable to both
  // parsers.
  std::string_view line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace

bool is_calendar_date(const CalendarDate& date) {
  // The month is tested before days_in_month is called, which the order of the conditions
  // guarantees.
  return date.year >= 1 && date.month >= 1 && date.month <= MONTHS_IN_YEAR && date.day >= 1 &&
         date.day <= days_in_month(date.year, date.month);
}

bool is_settable_instant(const ClockInstant& instant) {
  const CalendarDate& date = instant.date;
  return date.year >= FIRST_SETTABLE_YEAR && date.year <= LAST_SETTABLE_YEAR &&
         is_calendar_date(date) && is_time_of_day(instant.time) && instant.hundredths >= 0 &&
         instant.hundredths < HUNDREDTHS_PER_SECOND;
}

std::optional<CalendarDate> parse_set_date(std::string_view text) {
  constexpr std::string_view SEPARATORS = "-/";
  auto month = take_number(text, 1, 2);
  if (!month || !take_separator(text, SEPARATORS)) return std::nullopt;
  auto day = take_number(text, 1, 2);
  if (!day || !take_separator(text, SEPARATORS)) return std::nullopt;
  // What is left must be the year and nothing else. Asking take_number for exactly that many
  // digits refuses stray characters without a separate end test.
  std::size_t year_digits = text.size();
  if (year_digits != 2 && year_digits != 4) return std::nullopt;
  auto year = take_number(text, year_digits, year_digits);
  if (!year) return std::nullopt;
  // Two digits are added to 1900, and the range test below then leaves "80" to "99" usable: "99"
  // is 1999, while "05" is 1905 and refused.
  CalendarDate date{year_digits == 2 ? CENTURY_OF_TWO_DIGIT_YEARS + *year : *year, *month, *day};
  if (date.year < FIRST_SETTABLE_YEAR || date.year > LAST_SETTABLE_YEAR) return std::nullopt;
  if (!is_calendar_date(date)) return std::nullopt;
  return date;
}

std::optional<TimeOfDay> parse_set_time(std::string_view text) {
  constexpr std::string_view SEPARATORS = ":.";
  int fields[3] = {0, 0, 0};
  // The text may end after any field but not after a separator: "9:30" gives 9, 30 and 0, while
  // "9:" fails at the missing minute. Anything after a third field is refused.
  for (int i = 0; i < 3; ++i) {
    auto field = take_number(text, 1, 2);
    if (!field) return std::nullopt;
    fields[i] = *field;
    if (text.empty()) break;
    if (i == 2 || !take_separator(text, SEPARATORS)) return std::nullopt;
  }
  if (!text.empty()) return std::nullopt;
  TimeOfDay time{fields[0], fields[1], fields[2]};
  if (!is_time_of_day(time)) return std::nullopt;
  return time;
}

std::string clock_date_text_of(const ClockInstant& instant) {
  ClockText text;
  text.add_number(instant.date.month, 2);
  text.add('-');
  text.add_number(instant.date.day, 2);
  text.add('-');
  text.add_number(instant.date.year, 4);
  return text.text();
}

std::string clock_time_text_of(const ClockInstant& instant) {
  TimeOfDay shown = instant.time;
  // The last second of the day never rounds into the next day.
  constexpr TimeOfDay LAST_SECOND_OF_DAY{HOURS_IN_DAY - 1, MINUTES_IN_HOUR - 1,
                                         SECONDS_IN_MINUTE - 1};
  bool rounds_up = instant.hundredths >= HUNDREDTHS_ROUNDING_UP && shown != LAST_SECOND_OF_DAY;
  // The increment happens only when rounds_up holds. 10:59:59 with 50 hundredths carries through
  // to 11:00:00, and since 23:59:59 is excluded above, the hour of a valid time never reaches 24.
  if (rounds_up && ++shown.second == SECONDS_IN_MINUTE) {
    shown.second = 0;
    if (++shown.minute == MINUTES_IN_HOUR) {
      shown.minute = 0;
      ++shown.hour;
    }
  }
  ClockText text;
  text.add_number(shown.hour, 2);
  text.add(':');
  text.add_number(shown.minute, 2);
  text.add(':');
  text.add_number(shown.second, 2);
  return text.text();
}

std::optional<ClockFileLine> parse_clock_file(std::string_view text) {
  std::string_view line = first_line(text);
  ClockFileLine result;
  // Only the member that belongs to the kind is filled in; the other keeps its default. Text after
  // the first line is ignored.
  if (auto offset = parse_offset_line(line)) {
    result.kind = ClockFileLine::Kind::running;
    result.offset_seconds = *offset;
    return result;
  }
  if (auto instant = parse_stopped_line(line)) {
    result.kind = ClockFileLine::Kind::stopped;
    result.instant = *instant;
    return result;
  }
  return std::nullopt;
}

std::string clock_file_text(const ClockFileLine& line) {
  ClockText text;
  if (line.kind == ClockFileLine::Kind::running) {
    // The plus sign is forced because parse_offset_line insists on a sign; an offset of 0 is
    // written as "+0".
    text.add_number(line.offset_seconds, 0, true);
    text.add('\n');
    return text.text();
  }
  const ClockInstant& at = line.instant;
  // The zeros are needed for reading back, as parse_stopped_line takes exactly four digits of year
  // and two of the other fields.
  text.add_number(at.date.year, 4);
  text.add('-');
  text.add_number(at.date.month, 2);
  text.add('-');
  text.add_number(at.date.day, 2);
  text.add(' ');
  text.add_number(at.time.hour, 2);
  text.add(':');
  text.add_number(at.time.minute, 2);
  text.add(':');
  text.add_number(at.time.second, 2);
  if (at.hundredths != 0) {
    text.add('.');
    text.add_number(at.hundredths, 2);
  }
  text.add('\n');
  return text.text();
}

}  // namespace kw
