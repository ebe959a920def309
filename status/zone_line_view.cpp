#include <optional>

#include "common/zone_text.h"
#include "status/config_edits.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

// The zone text that line 12 should hold: the zone's winter offset, the
// summer hour being line 1's.
std::optional<std::string> zone_text_wanted(const StatusState& state) {
  return zone_text_of(state.machine.offsets.winter_seconds);
}

std::string winter_offset_text(const StatusState& state) {
  return state.machine.zone_name() + " is " + offset_text(state.machine.offsets.winter_seconds) +
         " in winter";
}

}  // namespace

// With the RTC clock the clock shows the machine's civil time: line 12,
// which kronwave -I names and /Z moves the clock from, is that zone's winter
// offset. No command of the programs writes line 12 without moving the
// clock, so the fix is the edit.
void show_zone_line(StatusState& state) {
  if (!state.config) {
    state.report.show(ZONE_LINE_LABEL, std::string(NOT_READ));
    return;
  }
  std::string value = config_value(*state.config, LINE_ZONE_TIME);
  if (!state.rtc_in_use()) {
    state.report.show(ZONE_LINE_LABEL, value);
    return;
  }
  std::optional<std::string> wanted = zone_text_wanted(state);
  if (!wanted) {
    state.report.show(ZONE_LINE_LABEL,
                      value + "; " + winter_offset_text(state) + ", which line 12 cannot hold");
    return;
  }
  std::optional<ZoneOffset> recorded = recorded_zone(value);
  if (recorded && recorded->seconds_east() == state.machine.offsets.winter_seconds) {
    state.report.show(ZONE_LINE_LABEL, value + ", agrees: " + winter_offset_text(state));
    return;
  }
  state.report.show(ZONE_LINE_LABEL, value + ", disagrees: " + winter_offset_text(state));
  state.report.wrong("line 12 says " + (value.empty() ? std::string("nothing") : value) + ", but " +
                         winter_offset_text(state) +
                         ": kronwave -I names another zone, and /Z would move the clock from it",
                     set_line_command(state.config->stored_text, LINE_ZONE_TIME, *wanted,
                                      config_path(state.config_dir)));
}

}  // namespace kw::status
