/*
 * Reads the local time zone from a TZif file or a TZ string, and answers which offset and summer
 * flag hold at an instant or between two. ZoneRules::of_local_zone picks the source:
 * from_zone_file checks a file's layout once and keeps its bytes with the positions of its tables,
 * while from_rule wraps a parsed YearlyRule. Queries search the file's changes first and pass to
 * the yearly rule, if there is one, after the last of them. Later reads of the tables do no bounds
 * checks of their own, so they depend on those made in from_zone_file. Offsets are seconds east of
 * UTC.
 */
#include "linux/clocks/zone_rules.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "common/civil_days.h"

namespace kw {

namespace {

constexpr const char* ZONE_DIRECTORY = "/usr/share/zoneinfo";
constexpr const char* ZONE_DIRECTORY_VARIABLE = "TZDIR";
constexpr char ZONE_FILE_PREFIX = ':';

constexpr long SECONDS_PER_MINUTE = 60;
constexpr long SECONDS_PER_HOUR = 60 * SECONDS_PER_MINUTE;
constexpr int MONTHS_PER_YEAR = 12;
constexpr int DAYS_PER_WEEK = 7;
constexpr int LAST_WEEK = 5;
constexpr int LAST_DAY_OF_YEAR = 365;
constexpr int FIRST_DAY_AFTER_FEBRUARY = 60;  // of Jn, counted from 1
constexpr long DEFAULT_CHANGE_TIME = 2 * SECONDS_PER_HOUR;
constexpr long MOST_MINUTES_OR_SECONDS = 59;
constexpr long MOST_OFFSET_HOURS = 24;
constexpr long MOST_CHANGE_HOURS = 167;
constexpr std::size_t SHORTEST_ZONE_NAME = 3;
constexpr long long RULES_FIRST_YEAR = 1970;
// The C library's summer time where a TZ string names no rule: the second
// Sunday of March to the first Sunday of November.
constexpr YearlyRule::ChangeDay DEFAULT_SUMMER_START{YearlyRule::ChangeDay::Kind::month_week_day, 0,
                                                     3, 2, 0};
constexpr YearlyRule::ChangeDay DEFAULT_SUMMER_END{YearlyRule::ChangeDay::Kind::month_week_day, 0,
                                                   11, 1, 0};

// The zone file's layout: a header, the data of 32-bit times, and from
// version 2 on a second header, the data of 64-bit times and the TZ string
// between two newlines.
constexpr std::string_view ZONE_FILE_MAGIC = "TZif";
constexpr std::size_t VERSION_AT = 4;
constexpr std::size_t COUNTS_AT = 20;
constexpr std::size_t HEADER_SIZE = 44;
constexpr std::size_t TYPE_SIZE = 6;
constexpr std::size_t FIRST_VERSION_TIME_SIZE = 4;
constexpr std::size_t LATER_VERSION_TIME_SIZE = 8;
constexpr char FIRST_VERSION = '\0';
constexpr std::size_t LARGEST_ZONE_FILE = 1 << 20;
// The zone file is read in pieces of this size; most zone files are one.
constexpr std::size_t ZONE_FILE_PIECE = 4096;

int days_in_month(long long year, int month) {
  constexpr int DAYS[MONTHS_PER_YEAR] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? DAYS[1] + 1 : DAYS[month - 1];
}

// The day of `year` (from 0) a change falls on.
int day_in_year_of_change(const YearlyRule::ChangeDay& change, long long year) {
  using Kind = YearlyRule::ChangeDay::Kind;
  switch (change.kind) {
    case Kind::julian_without_leap_day:
      // Jn never counts 29 February, so from J60 on a leap year adds a day. J60 is 1 March in
      // either case: day 59 from 0 in 2023, day 60 in 2024.
      return change.day - 1 + (change.day >= FIRST_DAY_AFTER_FEBRUARY && is_leap_year(year));
    case Kind::day_of_year:
      return change.day;
    case Kind::month_week_day:
      break;
  }
  long long month_start = days_from_civil(year, change.month, 1);
  // The first such weekday of the month, from 0. For M3.2.0 in 2024, 1 March is a Friday (5), so
  // (0 - 5 + 7) % 7 = 2, the 3rd; one more week gives the 10th.
  int day = (change.weekday - weekday_of_days(month_start) + DAYS_PER_WEEK) % DAYS_PER_WEEK;
  // Week 5 means the last one, so the count stops before it leaves the month. M10.5.0 in 2024 goes
  // 5, 12, 19, 26 and stops there, since 33 is past October: the 27th.
  for (int week = 1; week < change.week; ++week) {
    if (day + DAYS_PER_WEEK >= days_in_month(year, change.month)) break;
    day += DAYS_PER_WEEK;
  }
  return static_cast<int>(month_start - days_from_civil(year, 1, 1)) + day;
}

// The day (from 1970-01-01) a change falls on in `year`. The C library
// counts the days of every year up to 1970 from 1 January 1970.
long long day_of_change(const YearlyRule::ChangeDay& change, long long year) {
  long long first = year > RULES_FIRST_YEAR ? days_from_civil(year, 1, 1) : 0;
  return first + day_in_year_of_change(change, year);
}

// ---------------------------------------------------------------- TZ strings

class TzText {
 public:
  explicit TzText(std::string_view text) : text_(text) {}
  bool at_end() const { return text_.empty(); }
  // False at the end of the text, so callers need no check of their own before they look ahead.
  bool next_is(char c) const { return !text_.empty() && text_.front() == c; }
  bool next_is_digit() const { return !text_.empty() && is_digit(text_.front()); }
  bool take(char c) {
    if (!next_is(c)) return false;
    text_.remove_prefix(1);
    return true;
  }

  // A zone's name: three letters or more, or <...> of letters, digits, + and -.
  bool take_name() {
    std::size_t length = 0;
    if (take('<')) {
      while (length < text_.size() && is_quoted_name_char(text_[length])) ++length;
      if (length < SHORTEST_ZONE_NAME || length >= text_.size() || text_[length] != '>') {
        return false;
      }
      text_.remove_prefix(length + 1);
      return true;
    }
    while (length < text_.size() && is_letter(text_[length])) ++length;
    if (length < SHORTEST_ZONE_NAME) return false;
    text_.remove_prefix(length);
    return true;
  }

  std::optional<long> take_number() {
    if (!next_is_digit()) return std::nullopt;
    long value = 0;
    while (next_is_digit()) {
      // Held at the limit at every digit, so a number of any length is read to its end without
      // overflow and then fails or meets the caller's own range.
      value = std::min(value * 10 + (text_.front() - '0'), LARGEST_NUMBER);
      text_.remove_prefix(1);
    }
    return value;
  }

  // [+|-]hh[:mm[:ss]] as seconds, hours at most `most_hours`.
  std::optional<long> take_signed_time(long most_hours) {
    bool negative = next_is('-');
    if (!take('-')) take('+');
    std::optional<long> hours = take_number();
    if (!hours) return std::nullopt;
    // Hours, minutes and seconds out of range are cut to the largest allowed, not refused: with a
    // limit of 24, 30:75 counts as 24:59. A colon with no number after it adds 0.
    long seconds = std::min(*hours, most_hours) * SECONDS_PER_HOUR;
    if (take(':')) {
      seconds += std::min(take_number().value_or(0), MOST_MINUTES_OR_SECONDS) * SECONDS_PER_MINUTE;
      if (take(':')) seconds += std::min(take_number().value_or(0), MOST_MINUTES_OR_SECONDS);
    }
    return negative ? -seconds : seconds;
  }

  // Jn, n or Mm.w.d, then /time (2:00 when none).
  std::optional<std::pair<YearlyRule::ChangeDay, long>> take_change() {
    // Optional, because parse has already taken the comma before the first change when it looked
    // for a rule; the one before the second change is still there.
    take(',');
    YearlyRule::ChangeDay day;
    using Kind = YearlyRule::ChangeDay::Kind;
    if (take('J')) {
      std::optional<long> n = take_number();
      if (!n || *n < 1 || *n > LAST_DAY_OF_YEAR) return std::nullopt;
      day = {Kind::julian_without_leap_day, static_cast<int>(*n), 0, 0, 0};
    } else if (next_is_digit()) {
      std::optional<long> n = take_number();
      // The digit seen above guarantees a number here, so only its upper bound is checked; day 0
      // is 1 January.
      if (*n > LAST_DAY_OF_YEAR) return std::nullopt;
      day = {Kind::day_of_year, static_cast<int>(*n), 0, 0, 0};
    } else if (take('M')) {
      std::optional<long> month = take_number();
      // Each part is taken from the front of the text, so month, week and weekday must be read in
      // this order. A missing point leaves its part empty, and the check below refuses the change.
      std::optional<long> week = take('.') ? take_number() : std::nullopt;
      std::optional<long> weekday = take('.') ? take_number() : std::nullopt;
      if (!month || !week || !weekday || *month < 1 || *month > MONTHS_PER_YEAR || *week < 1 ||
          *week > LAST_WEEK || *weekday >= DAYS_PER_WEEK) {
        return std::nullopt;
      }
      day = {Kind::month_week_day, 0, static_cast<int>(*month), static_cast<int>(*week),
             static_cast<int>(*weekday)};
    } else {
      return std::nullopt;
    }
    long time = DEFAULT_CHANGE_TIME;
    if (take('/')) {
      std::optional<long> at = take_signed_time(MOST_CHANGE_HOURS);
      if (!at) return std::nullopt;
      time = *at;
    }
    // A change must reach to a comma or the end, so that M3.2.0x is refused and not read as
    // M3.2.0.
    if (!at_end() && !next_is(',')) return std::nullopt;
    return std::pair{day, time};
  }

 private:
  static constexpr long LARGEST_NUMBER = 1'000'000;
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool is_quoted_name_char(char c) {
    return is_letter(c) || is_digit(c) || c == '+' || c == '-';
  }

  std::string_view text_;
};

// ---------------------------------------------------------------- zone files

class ZoneFileBytes {
 public:
  explicit ZoneFileBytes(std::string_view bytes) : bytes_(bytes) {}
  bool has(std::size_t at, std::size_t size) const {
    // Subtracts instead of adding: at + size could wrap around for the large counts a damaged file
    // may hold.
    return at <= bytes_.size() && size <= bytes_.size() - at;
  }
  std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
  // A signed number of 4 or 8 bytes, the highest first.
  std::int64_t big_endian(std::size_t at, std::size_t size) const {
    if (size == sizeof(std::uint32_t)) {
      // The cast to 32 signed bits comes first so that the sign is carried over: FF FF FF FF gives
      // -1, not 4294967295.
      return static_cast<std::int32_t>(from_big_endian(load<std::uint32_t>(at)));
    }
    return static_cast<std::int64_t>(from_big_endian(load<std::uint64_t>(at)));
  }
  std::string_view text(std::size_t at, std::size_t size) const { return bytes_.substr(at, size); }
  std::size_t size() const { return bytes_.size(); }

 private:
  template <typename Unsigned>
  Unsigned load(std::size_t at) const {
    Unsigned value = 0;
    // Copied, since numbers in the file need not lie at an aligned address. The caller has made
    // sure that the bytes are there.
    std::memcpy(&value, bytes_.data() + at, sizeof value);
    return value;
  }
  static std::uint32_t from_big_endian(std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    return __builtin_bswap32(value);
  }
  static std::uint64_t from_big_endian(std::uint64_t value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    return __builtin_bswap64(value);
  }

  std::string_view bytes_;
};

struct ZoneFileHeader {
  char version = FIRST_VERSION;
  std::size_t ut_flags = 0;
  std::size_t standard_flags = 0;
  std::size_t leap_seconds = 0;
  std::size_t changes = 0;
  std::size_t types = 0;
  std::size_t abbreviation_bytes = 0;

  static std::optional<ZoneFileHeader> at(const ZoneFileBytes& bytes, std::size_t at) {
    if (!bytes.has(at, HEADER_SIZE) || bytes.text(at, ZONE_FILE_MAGIC.size()) != ZONE_FILE_MAGIC) {
      return std::nullopt;
    }
    ZoneFileHeader header;
    header.version = static_cast<char>(bytes.byte(at + VERSION_AT));
    // The order in which the six counts stand in the file, which differs from the order of the
    // tables they describe.
    std::size_t* counts[] = {&header.ut_flags, &header.standard_flags, &header.leap_seconds,
                             &header.changes,  &header.types,          &header.abbreviation_bytes};
    std::size_t count_at = at + COUNTS_AT;
    // Counts are unsigned: the step through 32 unsigned bits keeps one with its top bit set from
    // being widened as a negative number.
    for (std::size_t* count : counts) {
      *count = static_cast<std::size_t>(static_cast<std::uint32_t>(bytes.big_endian(count_at, 4)));
      count_at += 4;
    }
    return header;
  }

  // The bytes of the data after the header, with times of `time_size`.
  std::size_t data_size(std::size_t time_size) const {
    // A change takes its time and one byte for its type, a leap second its time and a 4-byte
    // correction. With 4-byte times, 2 changes, 2 types and 8 abbreviation bytes make 2 * 5 + 2 *
    // 6 + 8 = 30.
    return changes * (time_size + 1) + types * TYPE_SIZE + abbreviation_bytes +
           leap_seconds * (time_size + 4) + standard_flags + ut_flags;
  }
};

std::optional<std::string> read_zone_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> bytes;
  // Only a regular file has a size to rely on here; other kinds, and files over the limit, are not
  // read.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::size_t>(status.st_size) <= LARGEST_ZONE_FILE) {
    // Read a piece at a time into the string's room, with nothing written
    // there first.
    std::size_t size = static_cast<std::size_t>(status.st_size);
    std::string text;
    text.reserve(size);
    char piece[ZONE_FILE_PIECE];
    while (text.size() < size) {
      ssize_t got = ::read(fd, piece, std::min(sizeof piece, size - text.size()));
      // A signal broke off the read before it got anything; this is no failure of the file.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(piece, static_cast<std::size_t>(got));
    }
    // The whole file or nothing: one that ended early or failed midway would have tables cut
    // short.
    if (text.size() == size) bytes = std::move(text);
  }
  ::close(fd);
  return bytes;
}

std::string zone_file_path(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  const char* directory = std::getenv(ZONE_DIRECTORY_VARIABLE);
  // An empty TZDIR counts as unset; otherwise names would be looked up from the root directory.
  if (directory == nullptr || *directory == '\0') directory = ZONE_DIRECTORY;
  return std::string(directory) + "/" + name;
}

const ZoneState UTC_STATE{};

}  // namespace

// ---------------------------------------------------------------- the yearly rule

std::optional<YearlyRule> YearlyRule::parse(std::string_view text) {
  TzText tz(text);
  YearlyRule rule;
  if (!tz.take_name()) return std::nullopt;
  // Without a readable standard name and offset there is no rule at all; whatever goes wrong after
  // this point still leaves standard time.
  std::optional<long> west = tz.take_signed_time(MOST_OFFSET_HOURS);
  if (!west) return std::nullopt;
  // TZ strings count offsets west of UTC as positive, so the sign is turned: CET-1 gives 3600.
  rule.standard = {-*west, false};
  if (tz.at_end()) return rule;
  // A summer time that cannot be read is none, as the C library takes it.
  if (!tz.take_name()) return rule;
  // Summer time is an hour ahead of standard time unless the string gives its own offset:
  // CET-1CEST gives 7200.
  ZoneState summer{rule.standard.offset_seconds + SECONDS_PER_HOUR, true};
  if (tz.next_is_digit() || tz.next_is('+') || tz.next_is('-')) {
    std::optional<long> summer_west = tz.take_signed_time(MOST_OFFSET_HOURS);
    if (!summer_west) return rule;
    summer.offset_seconds = -*summer_west;
  }
  // A comma with nothing after it counts as no rule. If something follows, the comma is gone by
  // now, which take_change allows for.
  if (tz.at_end() || (tz.take(',') && tz.at_end())) {
    rule.summer = summer;
    rule.summer_starts = DEFAULT_SUMMER_START;
    rule.summer_ends = DEFAULT_SUMMER_END;
    rule.starts_at_seconds = rule.ends_at_seconds = DEFAULT_CHANGE_TIME;
    return rule;
  }
  auto starts = tz.take_change();
  auto ends = starts ? tz.take_change() : std::nullopt;
  // Summer time is set only once both changes have been read, so a rule with a summer time has its
  // change days as well.
  if (!ends) return rule;
  rule.summer = summer;
  std::tie(rule.summer_starts, rule.starts_at_seconds) = *starts;
  std::tie(rule.summer_ends, rule.ends_at_seconds) = *ends;
  return rule;
}

YearlyRule::Changes YearlyRule::changes_in_year(long long year) const {
  long summer_offset = summer ? summer->offset_seconds : standard.offset_seconds;
  // Each change is given in the local time in force just before it: the start in standard time,
  // the end in summer time. For CET-1CEST,M3.5.0,M10.5.0/3 in 2024, 2:00 on 31 March less 3600 and
  // 3:00 on 27 October less 7200 both give 1:00 UTC.
  return {static_cast<time_t>(day_of_change(summer_starts, year) * SECONDS_PER_CIVIL_DAY +
                              starts_at_seconds - standard.offset_seconds),
          static_cast<time_t>(day_of_change(summer_ends, year) * SECONDS_PER_CIVIL_DAY +
                              ends_at_seconds - summer_offset)};
}

// As the C library decides it: the changes of the instant's UTC year.
ZoneState YearlyRule::state_at(time_t instant) const {
  if (!summer) return standard;
  auto [starts, ends] = changes_in_year(utc_year_of(instant));
  // Where summer starts later in the year than it ends, as in the southern hemisphere, it covers
  // both ends of the year: with a start in October and an end in April, January is before the end
  // and so in summer.
  bool in_summer =
      starts > ends ? (instant < ends || instant >= starts) : (instant >= starts && instant < ends);
  return in_summer ? *summer : standard;
}

// ---------------------------------------------------------------- the rules

ZoneRules ZoneRules::from_rule(const YearlyRule& rule) {
  ZoneRules rules;
  rules.rule_ = rule;
  return rules;
}

std::optional<ZoneRules> ZoneRules::from_zone_file(std::string file) {
  ZoneFileBytes bytes(file);
  std::optional<ZoneFileHeader> header = ZoneFileHeader::at(bytes, 0);
  if (!header) return std::nullopt;
  std::size_t time_size = FIRST_VERSION_TIME_SIZE;
  std::size_t data_at = HEADER_SIZE;
  if (header->version != FIRST_VERSION) {
    // From version 2 on, the 32-bit data is skipped unread; only its counts matter, as they tell
    // where the second header begins.
    std::size_t second_at = HEADER_SIZE + header->data_size(FIRST_VERSION_TIME_SIZE);
    header = ZoneFileHeader::at(bytes, second_at);
    if (!header) return std::nullopt;
    time_size = LATER_VERSION_TIME_SIZE;
    data_at = second_at + HEADER_SIZE;
  }
  // This one check covers every table read later by position. At least one type is required,
  // because state_at falls back on type 0 and takes a count of zero to mean that there is no file.
  if (header->types == 0 || !bytes.has(data_at, header->data_size(time_size))) {
    return std::nullopt;
  }
  ZoneRules rules;
  rules.changes_ = header->changes;
  rules.types_ = header->types;
  rules.time_size_ = time_size;
  rules.changes_at_ = data_at;
  // The tables follow one another: times, one type number for each change, then the types. With 3
  // changes of 8 bytes and data at 100, the type numbers begin at 124 and the types at 127.
  rules.kinds_at_ = data_at + header->changes * time_size;
  rules.types_at_ = rules.kinds_at_ + header->changes;
  // Only whether there are leap seconds is noted; the corrections themselves are not applied here.
  rules.leap_seconds_ = header->leap_seconds > 0;
  for (std::size_t i = 0; i < header->changes; ++i) {
    // Checked for each change now, so that state_at can pass the number straight to type().
    if (bytes.byte(rules.kinds_at_ + i) >= header->types) return std::nullopt;
  }
  std::size_t footer_at = data_at + header->data_size(time_size);
  if (time_size == LATER_VERSION_TIME_SIZE && bytes.has(footer_at, 1) &&
      bytes.byte(footer_at) == '\n') {
    std::string_view rest = bytes.text(footer_at + 1, bytes.size() - footer_at - 1);
    std::size_t end = rest.find('\n');
    // An empty string between the newlines, or one that parse refuses, leaves the file without a
    // yearly rule; its changes still count.
    if (end != std::string_view::npos && end > 0) {
      rules.rule_ = YearlyRule::parse(rest.substr(0, end));
    }
  }
  // Moved last, since `bytes` and its views point into `file`. What the rules keep are positions,
  // which hold for the moved string too.
  rules.file_ = std::move(file);
  return rules;
}

time_t ZoneRules::change_at(std::size_t i) const {
  return static_cast<time_t>(
      ZoneFileBytes(file_).big_endian(changes_at_ + i * time_size_, time_size_));
}

ZoneState ZoneRules::type(std::size_t i) const {
  ZoneFileBytes bytes(file_);
  std::size_t at = types_at_ + i * TYPE_SIZE;
  // Four bytes of signed offset, then the summer flag; the sixth byte, which points to the
  // abbreviation, is not needed.
  return {static_cast<long>(bytes.big_endian(at, 4)), bytes.byte(at + 4) != 0};
}

std::size_t ZoneRules::changes_up_to(time_t instant) const {
  std::size_t low = 0;
  std::size_t high = changes_;
  // A binary search that needs the times in ascending order. A change at the instant itself counts
  // as passed: with changes at 100, 200 and 300, instant 200 gives 2.
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    if (change_at(middle) <= instant) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

ZoneRules ZoneRules::of_local_zone() {
  const char* tz = std::getenv("TZ");
  if (tz != nullptr && *tz == ZONE_FILE_PREFIX) ++tz;
  // TZ set but empty, or a lone colon, means the default rule and not the system's zone file,
  // which is for an unset TZ.
  if (tz != nullptr && *tz == '\0') return from_rule(YearlyRule{});
  std::string name = tz != nullptr ? tz : LOCAL_ZONE_FILE;
  // A file comes before a TZ string, so a name that could be both is taken as the file.
  if (std::optional<std::string> bytes = read_zone_file(zone_file_path(name))) {
    if (std::optional<ZoneRules> rules = from_zone_file(std::move(*bytes))) {
      return std::move(*rules);
    }
  }
  // Only a TZ value is tried as a string. Europe/Berlin without its file fails there, as no offset
  // follows the letters, and ends at the default rule.
  if (tz != nullptr) {
    if (std::optional<YearlyRule> rule = YearlyRule::parse(name)) return from_rule(*rule);
  }
  return from_rule(YearlyRule{});
}

ZoneState ZoneRules::state_at(time_t instant) const {
  if (types_ == 0) return rule_ ? rule_->state_at(instant) : UTC_STATE;
  std::size_t passed = changes_up_to(instant);
  if (passed == 0) {
    // Before the first change (or with none): the first standard time.
    for (std::size_t i = 0; i < types_; ++i) {
      if (!type(i).summer_flag) return type(i);
    }
    // Every type is a summer time, so the first one has to do.
    return type(0);
  }
  // The rule takes over from the last change on. Without a rule, the type of that last change
  // stays in force.
  if (passed == changes_ && rule_) return rule_->state_at(instant);
  // The last change passed decides: after 2 changes, the second type number, at index 1.
  return type(ZoneFileBytes(file_).byte(kinds_at_ + passed - 1));
}

std::vector<ZoneState> ZoneRules::states_between(time_t from, time_t to) const {
  std::vector<ZoneState> states{state_at(from)};
  auto add_state_at = [&](time_t at) {
    // `from` is covered by the first entry and `to` is not part of the span.
    if (at <= from || at >= to) return;
    ZoneState state = state_at(at);
    // Compared with the latest state only, so one that returns is listed again: a span may give
    // winter, summer, winter.
    if (state != states.back()) states.push_back(state);
  };
  for (std::size_t i = changes_up_to(from); i < changes_ && change_at(i) < to; ++i) {
    add_state_at(change_at(i));
  }
  // Mirrors state_at: a file with types but no changes stays with its standard type, and its rule
  // is never asked.
  bool rule_in_force = rule_ && (types_ == 0 || changes_ > 0);
  // Nothing to add when the rule has no summer time or the span ends by the file's last change.
  if (!rule_in_force || !rule_->summer || (changes_ > 0 && to <= change_at(changes_ - 1))) {
    return states;
  }
  // The rule decides by the UTC year: its changes and the years' starts, in
  // order.
  for (long long year = utc_year_of(from); year <= utc_year_of(to); ++year) {
    YearlyRule::Changes in_year = rule_->changes_in_year(year);
    // The state can switch at the turn of the year itself. A start at 0:00 on 1 January, an hour
    // east of UTC, falls at 23:00 on 31 December, where state_at still goes by the old year's
    // changes.
    time_t year_start = utc_year_start(year);
    // The end comes first in a year whose summer runs over the new year.
    time_t first = std::min(in_year.summer_starts, in_year.summer_ends);
    time_t second = std::max(in_year.summer_starts, in_year.summer_ends);
    for (time_t at : {year_start, first, second}) {
      // Up to the file's last change its own table decides, and the loop above has been through
      // it.
      if (changes_ == 0 || at > change_at(changes_ - 1)) add_state_at(at);
    }
  }
  return states;
}

time_t utc_year_start(long long year) {
  return static_cast<time_t>(days_from_civil(year, 1, 1) * SECONDS_PER_CIVIL_DAY);
}

long long utc_year_of(time_t instant) {
  // Division rounds toward zero, so a negative remainder takes one day more: -1 gives day -1 and
  // the year 1969, while -86400 divides evenly and gives day -1 as well.
  long long days = instant / SECONDS_PER_CIVIL_DAY - (instant % SECONDS_PER_CIVIL_DAY < 0 ? 1 : 0);
  return civil_from_days(days).year;
}

}  // namespace kw
