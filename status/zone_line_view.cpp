#include <optional>

#include "common/zone_text.h"
#include "maker/refusal.h"
#include "maker/year_changes.h"
#include "status/config_edits.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

// The winter offset of the zone whose civil time the clock shows: the
// machine's own with the RTC clock, else that of the zone the event file
// names. Nothing where it is not known, and with the RTC clock in a zone
// without summer time, whose own point comes first.
std::optional<long> winter_offset(const StatusState& state) {
  if (state.clock.kind == ClockInUse::Kind::clock_file || !state.changes_zone) return std::nullopt;
  if (state.rtc_in_use()) {
    if (!state.machine.keeps_summer_time) return std::nullopt;
    return state.machine.offsets.winter_seconds;
  }
  try {
    return maker::winter_offset_seconds(*state.changes_zone, state.machine.year());
  } catch (const maker::Refusal&) {
    return std::nullopt;
  }
}

}  // namespace

// Line 12, which kronwave -I names and /Z moves the clock from, is the winter
// offset of the zone whose civil time the clock shows (the summer hour is
// line 1's). No command of the programs writes line 12 without moving the
// clock, so the fix is the edit.
void show_zone_line(StatusState& state) {
  if (!state.config) {
    state.report.show(ZONE_LINE_LABEL, std::string(NOT_READ));
    return;
  }
  std::string value = config_value(*state.config, LINE_ZONE_TIME);
  std::optional<long> winter = winter_offset(state);
  if (!winter) {
    state.report.show(ZONE_LINE_LABEL, value);
    return;
  }
  std::string zone = *state.changes_zone + " is " + offset_text(*winter) + " in winter";
  std::optional<std::string> wanted = zone_text_of(*winter);
  if (!wanted) {
    state.report.show(ZONE_LINE_LABEL, value + "; " + zone + ", which line 12 cannot hold");
    return;
  }
  std::optional<ZoneOffset> recorded = recorded_zone(value);
  if (recorded && recorded->seconds_east() == *winter) {
    state.report.show(ZONE_LINE_LABEL, value + ", agrees: " + zone);
    return;
  }
  state.report.show(ZONE_LINE_LABEL, value + ", disagrees: " + zone);
  state.report.wrong("line 12 says " + (value.empty() ? std::string("nothing") : value) + ", but " +
                         zone +
                         ": kronwave -I names another zone, and /Z would move the clock from it",
                     set_line_command(state.config->stored_text, LINE_ZONE_TIME, *wanted,
                                      config_path(state.config_dir)));
}

}  // namespace kw::status
