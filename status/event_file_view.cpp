#include <optional>

#include "common/error_path.h"
#include "common/text.h"
#include "common/year_line.h"
#include "linux/files/files.h"
#include "maker/event_file.h"
#include "maker/refusal.h"
#include "maker/year_changes.h"
#include "status/config_edits.h"
#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

namespace {

// The event file is read as the guard reads it; the rest is never read.
constexpr std::size_t EVENT_FILE_MOST_BYTES = 64 * 1024;
// YYYY-MM-DD of a change's clock text.
constexpr std::size_t DATE_CHARS = 10;

// The event file as the guard finds it beside the configuration.
struct EventFile {
  std::string path;
  std::optional<std::string> text;  // nothing when it cannot be read
  std::string year;                 // of its year line; empty when it has none
  std::optional<std::string> made_for;
};

EventFile read_event_file(StatusState& state) {
  EventFile event;
  event.path = state.config_dir + std::string(EVENT_FILE_NAME);
  LinuxFileSystem files;
  try {
    event.text = read_at_most(*files.open_for_reading(event.path), EVENT_FILE_MOST_BYTES);
  } catch (const OperationFailed& failure) {
    state.report.show(EVENT_FILE_LABEL, failure.what());
    return event;
  }
  if (std::optional<std::string> line = maker::guard_year_line(*event.text)) {
    event.year = std::string(first_chars(*line, year_line::YEAR_WIDTH));
  }
  event.made_for = maker::event_file_zone(*event.text);
  return event;
}

std::string event_file_text(const EventFile& event) {
  std::string year = event.year.empty() ? "no year line" : "year " + event.year;
  std::string zone = event.made_for ? "made for " + *event.made_for : "names no zone";
  return event.path + ": " + year + ", " + zone;
}

// With the RTC clock the event file gives the machine's own zone; with a
// clock read through a fixed zone, the zone that the file names.
std::string zone_of_changes(const StatusState& state, const EventFile& event) {
  if (!state.rtc_in_use() && event.made_for) return *event.made_for;
  return state.machine.zone_name();
}

// Whether the zone of the changes is known: with a clock read through a
// fixed zone that keeps no summer time, only the event file can name the
// zone whose civil time the clock shows.
bool zone_of_changes_known(const StatusState& state, const EventFile& event) {
  return state.rtc_in_use() || event.made_for || state.machine.keeps_summer_time;
}

constexpr std::string_view ZONE_TO_NAME =
    " ZONE, the zone whose civil time the clock shows (as Europe/Amsterdam)";

// The maker's own check, for the year of civil time.
void check_event_file(StatusState& state, const EventFile& event, const std::string& zone) {
  // The zone's own line names the fault of a zone without summer time: no
  // event file can be made for it.
  if (state.rtc_in_use() && !state.machine.keeps_summer_time) {
    state.report.show(EVENT_CHECK_LABEL, "not made: the zone keeps no summer time");
    return;
  }
  std::string fix = "run kronwave-krw --output " + shell_word(event.path) + " " + shell_word(zone);
  if (!zone_of_changes_known(state, event)) {
    fix = "run kronwave-krw --output " + shell_word(event.path) + std::string(ZONE_TO_NAME);
    state.report.show(EVENT_CHECK_LABEL, "not made: the event file names no zone");
    if (!event.text) {
      state.report.wrong("there is no event file " + event.path, fix);
    } else {
      state.report.wrong("the event file " + event.path + " names no zone", fix);
    }
    return;
  }
  if (!event.text) {
    state.report.wrong("there is no event file " + event.path, fix);
    return;
  }
  if (state.rtc_in_use() && event.made_for && *event.made_for != zone) {
    state.report.wrong("the event file was made for " + *event.made_for + ", the zone is " + zone,
                       fix);
  }
  std::string year = std::to_string(state.machine.year());
  try {
    maker::YearLineCheck check = maker::check_year_line(*event.text, zone, state.machine.year());
    state.report.show(EVENT_CHECK_LABEL, check.text);
    if (check.matches) return;
    if (event.year != year && !event.year.empty()) {
      state.report.wrong("the event file is for " + event.year, fix);
    } else {
      state.report.wrong("the event file " + check.text, fix);
    }
  } catch (const maker::Refusal& refusal) {
    state.report.show(EVENT_CHECK_LABEL, std::string("not made: ") + refusal.what());
    state.report.wrong(
        std::string("the event file cannot be checked: ") + refusal.what(),
        "run kronwave-krw --output " + shell_word(event.path) + std::string(ZONE_TO_NAME));
  }
}

// "2026-10-25 03:00, back to 02:00, winter time": the clock before it,
// and after it (its date too where that is another).
std::string next_change_text(const maker::ComingChange& change) {
  std::string after = change.clock_after;
  if (after.starts_with(first_chars(change.clock_before, DATE_CHARS))) {
    after = after.substr(DATE_CHARS + 1);
  }
  return change.clock_before + (change.forward ? ", forward to " : ", back to ") + after +
         (change.forward ? ", summer time" : ", winter time");
}

void show_next_change(StatusState& state, const std::string& zone) {
  try {
    std::optional<maker::ComingChange> change =
        maker::next_offset_change(zone, static_cast<long long>(state.machine.utc.tv_sec));
    state.report.show(NEXT_CHANGE_LABEL, change ? next_change_text(*change) + " (" + zone + ")"
                                                : "none in the tz database for " + zone);
  } catch (const maker::Refusal& refusal) {
    state.report.show(NEXT_CHANGE_LABEL, std::string("unknown: ") + refusal.what());
  }
}

}  // namespace

void show_event_file(StatusState& state) {
  EventFile event = read_event_file(state);
  if (event.text) state.report.show(EVENT_FILE_LABEL, event_file_text(event));
  std::string zone = zone_of_changes(state, event);
  check_event_file(state, event, zone);
  if (!zone_of_changes_known(state, event)) return;
  state.changes_zone = zone;
  show_next_change(state, zone);
}

}  // namespace kw::status
