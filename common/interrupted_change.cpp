#include "common/interrupted_change.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <vector>

#include "common/clock_setting.h"
#include "common/clock_step.h"
#include "common/file_text.h"
#include "common/log.h"
#include "common/text.h"

namespace kw {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// The writer and the reader of the record share these words: after a change to one of them, a
// record already on disk reads as damaged.
constexpr std::string_view FIRST_LINE = "change of clock type";
constexpr std::string_view FROM_KEY = "from";
constexpr std::string_view TO_KEY = "to";
constexpr std::string_view BEFORE_KEY = "clock-before";
constexpr std::string_view AFTER_KEY = "clock-after";
constexpr std::string_view BOOT_KEY = "boot";
constexpr std::string_view SINCE_BOOT_KEY = "since-boot";
constexpr std::string_view SYSTEM_CLOCK_KEY = "system-clock";
// A record is a few short lines; a longer file is no record.
constexpr std::size_t RECORD_MOST_BYTES = 1024;
// A moment as the record holds it: mm-dd-yyyy hh:mm:ss.
constexpr std::size_t DATE_TEXT_WIDTH = 10;
// Ten characters of date, one blank, eight of time.
constexpr std::size_t MOMENT_TEXT_WIDTH = 19;
constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
// Two readings of clocks that run on with real time stand within this of
// each other when they agree.
constexpr seconds AGREEING_WITHIN{2};

constexpr std::string_view SETTLED_MADE =
    "The interrupted change of clock type had moved the clock; line 1 records it now";
constexpr std::string_view SETTLED_NOT_MADE =
    "The interrupted change of clock type had not moved the clock; line 1 is kept";
constexpr std::string_view NOT_SETTLED =
    "An interrupted change of clock type cannot be settled; no change of clock type is made "
    "until wavewarden --settle S or W records the type the clock shows";
constexpr std::string_view SETTLED_BY_HAND =
    "The interrupted change of clock type is settled by hand";

std::string moment_text(const Moment& moment) {
  return moment.date.date_text() + " " + moment.time.time_text();
}

// The width is checked first because the separator test and both cuts rely on it. The parsed
// moment is then written out again and must give the same text, so a moment has one accepted
// spelling only.
std::optional<Moment> moment_from(std::string_view text) {
  if (text.size() != MOMENT_TEXT_WIDTH || text[DATE_TEXT_WIDTH] != ' ') return std::nullopt;
  std::string_view date = text.substr(0, DATE_TEXT_WIDTH);
  std::string_view time = text.substr(DATE_TEXT_WIDTH + 1);
  if (!parse_set_date(date) || !parse_set_time(time)) return std::nullopt;
  Moment moment{TimeFields::from_time_text(time), DateFields::from_date_text(date)};
  if (moment_text(moment) != text) return std::nullopt;
  return moment;
}

// Stricter than a reading where anything but S means winter: a letter other than the two written
// by change_record_text makes the record damaged.
std::optional<ClockType> type_from(std::string_view text) {
  if (text.size() != 1) return std::nullopt;
  if (text[0] == clock_type_letter(ClockType::summer)) return ClockType::summer;
  if (text[0] == clock_type_letter(ClockType::winter)) return ClockType::winter;
  return std::nullopt;
}

// The number must fill the whole text: "12x" stops at the x and gives nothing, as do an empty text
// and a value beyond 64 bits. A leading minus is accepted.
std::optional<std::int64_t> number_from(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// `read` of the value, where there is one.
template <typename Read>
auto read_value(std::optional<std::string_view> value, Read read) -> decltype(read(*value)) {
  if (!value) return std::nullopt;
  return read(*value);
}

// The value of the line `key value` that is line `n` of `lines`.
std::optional<std::string_view> value_of(const std::vector<std::string_view>& lines, std::size_t n,
                                         std::string_view key) {
  if (n >= lines.size()) return std::nullopt;
  std::string_view line = lines[n];
  // The blank must follow the key directly, so a longer word that merely starts with the key does
  // not match. For "to S" and the key "to", the blank is at index 2 and the value starts at 3.
  // "boot " gives an empty value, not a missing one.
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(key.size() + 1);
}

// The bound counts as agreeing, in both directions: two seconds apart agree, three do not.
bool agree(sys_seconds a, sys_seconds b) {
  return a - b <= AGREEING_WITHIN && b - a <= AGREEING_WITHIN;
}

// How long the clock went on since the record, where the clock tells.
std::optional<seconds> time_gone_on(const ChangeRecord& record, ClockRunning running,
                                    const MachineMoment& now) {
  switch (running) {
    case ClockRunning::stopped:
      return seconds{0};
    case ClockRunning::with_system_clock:
      // The division drops the fraction, so 7.9 seconds count as 7; the tolerance in agree()
      // absorbs that. The result is negative when the system clock was set back.
      return seconds{(now.system_clock - record.at.system_clock) / NANOSECONDS_PER_SECOND};
    case ClockRunning::on_its_own:
      // Two empty boot ids are equal but prove nothing about the boot, so an empty one is turned
      // away before the comparison. since_boot values from different boots have no common start.
      if (record.at.boot.empty() || record.at.boot != now.boot) return std::nullopt;
      return seconds{(now.since_boot - record.at.since_boot) / NANOSECONDS_PER_SECOND};
  }
  return std::nullopt;
}

// Null stands both for no file and for a file that is not a whole record; `damaged` tells them
// apart, so that the caller does not take a damaged record for none.
std::unique_ptr<ChangeRecord> read_record(FileSystem& files, const std::string& path,
                                          bool& damaged) {
  damaged = false;
  if (!files.file_exists(path)) return nullptr;
  std::unique_ptr<InputFile> file = files.open_for_reading(path);
  std::optional<ChangeRecord> record = change_record_from(read_at_most(*file, RECORD_MOST_BYTES));
  damaged = !record;
  return record ? std::make_unique<ChangeRecord>(*record) : nullptr;
}

void log_settlement(Platform& os, const ConfigFile& config, std::string_view config_dir,
                    Program program, std::string_view message) {
  if (upper(config_value(config, LINE_LOG_SWITCH)) != "Y") return;
  (void)append_log(os, config, config_dir, program, message);
}

// Line 1 records `type`, the kernel learns its offset, and the record goes.
void settle_as(Platform& os, std::string_view config_dir, ConfigFile& config, ClockType type) {
  if (named_clock_type(config) != type) {
    record_clock_type(config, type);
    save_config(os.files, config_dir, config);
  }
  if (SystemClockBeside* beside = os.clock.system_clock_beside()) beside->note_clock_type(type);
  os.files.remove_file(change_record_path(config_dir));
}

}  // namespace

std::string change_record_path(std::string_view config_dir) {
  return std::string(config_dir) + std::string(CHANGE_RECORD_NAME);
}

std::string change_record_text(const ChangeRecord& record) {
  std::string text;
  text.reserve(RECORD_MOST_BYTES);
  auto line = [&text](std::string_view key, std::string_view value) {
    text.append(key).append(1, ' ').append(value).append(1, '\n');
  };
  const char from = clock_type_letter(record.from);
  const char to = clock_type_letter(record.to);
  text.append(FIRST_LINE).append(1, '\n');
  line(FROM_KEY, std::string_view(&from, 1));
  line(TO_KEY, std::string_view(&to, 1));
  line(BEFORE_KEY, moment_text(record.before));
  line(AFTER_KEY, moment_text(record.after));
  // An unknown boot id leaves "boot" and a blank; change_record_from reads that as an empty value,
  // and accepts the bare key too.
  line(BOOT_KEY, record.at.boot);
  line(SINCE_BOOT_KEY, std::to_string(record.at.since_boot));
  line(SYSTEM_CLOCK_KEY, std::to_string(record.at.system_clock));
  return text;
}

std::optional<ChangeRecord> change_record_from(std::string_view text) {
  std::vector<std::string_view> lines;
  // Each line needs its LF, the last one too, so a record that lost its tail is refused. An empty
  // text yields no lines and fails the count below.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  constexpr std::size_t RECORD_LINES = 8;
  if (lines.size() != RECORD_LINES || lines[0] != FIRST_LINE) return std::nullopt;
  auto from = read_value(value_of(lines, 1, FROM_KEY), type_from);
  auto to = read_value(value_of(lines, 2, TO_KEY), type_from);
  auto before = read_value(value_of(lines, 3, BEFORE_KEY), moment_from);
  auto after = read_value(value_of(lines, 4, AFTER_KEY), moment_from);
  // A boot id that could not be read is an empty value.
  std::optional<std::string_view> boot =
      lines[5] == BOOT_KEY ? std::string_view() : value_of(lines, 5, BOOT_KEY);
  auto since_boot = read_value(value_of(lines, 6, SINCE_BOOT_KEY), number_from);
  auto system_clock = read_value(value_of(lines, 7, SYSTEM_CLOCK_KEY), number_from);
  // Equal types describe no change, and find_step could not tell the two outcomes apart by type.
  if (!from || !to || *from == *to || !before || !after || !boot || !since_boot || !system_clock) {
    return std::nullopt;
  }
  return ChangeRecord{*from, *to, *before, *after,
                      MachineMoment{std::string(*boot), *since_boot, *system_clock}};
}

StepFound find_step(const ChangeRecord& record, ClockRunning running, const Moment& now,
                    const MachineMoment& machine_now, SystemClockBeside* beside) {
  // With a record of 02:30:00 before and 03:30:00 after, and 600 seconds gone on, a reading of
  // 03:40:00 means made and 02:40:00 not made. 03:00:00 fits neither and is unknown; the system
  // clock beside is not asked then.
  if (std::optional<seconds> gone_on = time_gone_on(record, running, machine_now)) {
    sys_seconds reading = seconds_of(now);
    bool made = agree(reading, seconds_of(record.after) + *gone_on);
    bool not_made = agree(reading, seconds_of(record.before) + *gone_on);
    // Equal means neither reading fits, or both do because they lie too close together.
    if (made == not_made) return StepFound::unknown;
    return made ? StepFound::made : StepFound::not_made;
  }
  // After a restart: the fields against a synchronised system clock.
  if (beside == nullptr) return StepFound::unknown;
  // Each question supposes one type recorded and asks whether the fields carry the other. An empty
  // answer equals neither type and ends as unknown.
  if (beside->type_moved_elsewhere(record.from) == record.to) return StepFound::made;
  if (beside->type_moved_elsewhere(record.to) == record.from) return StepFound::not_made;
  return StepFound::unknown;
}

Settlement settle_interrupted_change(Platform& os, std::string_view config_dir, ConfigFile& config,
                                     Program program) {
  std::string path = change_record_path(config_dir);
  bool damaged = false;
  std::unique_ptr<ChangeRecord> record = read_record(os.files, path, damaged);
  if (!record && !damaged) return Settlement::none;

  std::optional<ClockType> recorded = named_clock_type(config);
  // The record outlived the rewrite of line 1: the change is whole.
  if (record && recorded == record->to) {
    os.files.remove_file(path);
    return Settlement::settled;
  }
  StepFound found = StepFound::unknown;
  if (record && recorded == record->from) {
    found = find_step(*record, os.clock.running(), clock_moment(os.clock),
                      os.system.machine_moment(), os.clock.system_clock_beside());
  }
  if (found == StepFound::unknown) {
    log_settlement(os, config, config_dir, program, NOT_SETTLED);
    return Settlement::unsettled;
  }
  bool made = found == StepFound::made;
  settle_as(os, config_dir, config, made ? record->to : record->from);
  log_settlement(os, config, config_dir, program, made ? SETTLED_MADE : SETTLED_NOT_MADE);
  return Settlement::settled;
}

bool settle_change_as(Platform& os, std::string_view config_dir, ConfigFile& config,
                      Program program, ClockType type) {
  // Only the file's existence counts, so a damaged record can be settled by hand as well.
  if (!os.files.file_exists(change_record_path(config_dir))) return false;
  settle_as(os, config_dir, config, type);
  log_settlement(os, config, config_dir, program, SETTLED_BY_HAND);
  return true;
}

}  // namespace kw
