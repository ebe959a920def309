#include <cstdlib>

#include "common/text.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

// RTC fields minus UTC agree with an offset this closely.
constexpr long long AGREEMENT_SECONDS = 2;
constexpr char SUMMER = 'S';
constexpr char WINTER = 'W';
constexpr std::string_view CORRECTS_LINE_1 =
    "wavewarden --switch corrects line 1 while the kernel reports the clock synchronised";
constexpr std::string_view SET_RTC_TO_CIVIL_TIME =
    "set the RTC to civil time (hwclock --systohc, once the system clock is right)";

bool agrees(long long measured, long offset) {
  return std::llabs(measured - offset) <= AGREEMENT_SECONDS;
}

std::string time_name(char type) {
  return type == SUMMER ? "summer time" : "winter time";
}

std::string type_text(char type) {
  return std::string(1, type) + " (" + time_name(type) + ")";
}

char other_type(char type) {
  return type == SUMMER ? WINTER : SUMMER;
}

long offset_of(const ZoneOffsets& offsets, char type) {
  return type == SUMMER ? offsets.summer_seconds : offsets.winter_seconds;
}

// The type of civil time now.
char civil_type(const MachineTime& machine) {
  bool summer = machine.keeps_summer_time && machine.offset_now() == machine.offsets.summer_seconds;
  return summer ? SUMMER : WINTER;
}

// Line 1 and the RTC agree: the RTC is at civil time unless a change is due.
void judge_agreeing(StatusState& state, char type) {
  state.report.show(CLOCK_TYPE_LABEL, type_text(type) + ", agrees with the RTC");
  char civil = civil_type(state.machine);
  if (!state.machine.keeps_summer_time || type == civil) return;
  state.report.wrong("the RTC is an hour off civil time: the change to " + time_name(civil) +
                     " is due: wavewarden --switch makes it while line 2 is ON, or run kronwave -" +
                     civil);
}

// The RTC carries the other type's offset: someone else moved it, or a
// change went past unseen.
void judge_other_type(StatusState& state, char type) {
  char other = other_type(type);
  state.report.show(CLOCK_TYPE_LABEL,
                    type_text(type) + ", disagrees: the RTC carries " + time_name(other) + " (" +
                        offset_text(offset_of(state.machine.offsets, other)) + ")");
  if (other == civil_type(state.machine)) {
    state.report.wrong("line 1 says " + std::string(1, type) + ", but the RTC shows civil time, " +
                       time_name(other) + " now: " + std::string(CORRECTS_LINE_1) + ", or write " +
                       other + " into line 1 of " + state.config_dir +
                       std::string(CONFIG_FILE_NAME));
    return;
  }
  state.report.wrong("the RTC is an hour off civil time: it carries " + time_name(other) +
                     ", line 1 says " + type + ": " + std::string(CORRECTS_LINE_1) +
                     " and then makes the change, or " + std::string(SET_RTC_TO_CIVIL_TIME));
}

void judge_neither_type(StatusState& state, char type, long long measured) {
  state.report.show(CLOCK_TYPE_LABEL,
                    type_text(type) + ", disagrees: the RTC is at UTC" + offset_text(measured));
  state.report.wrong("the RTC is " + offset_text(measured - state.machine.offset_now()) +
                     " off civil time: " + std::string(SET_RTC_TO_CIVIL_TIME));
}

}  // namespace

// Line 1 is judged by what the RTC measures: its fields minus UTC.
void show_clock_type(StatusState& state) {
  if (!state.config) {
    state.report.show(CLOCK_TYPE_LABEL, std::string(NOT_READ));
    return;
  }
  char type = last_char(state.config->line(LINE_CLOCK_TYPE));
  if (type != SUMMER && type != WINTER) {
    state.report.show(CLOCK_TYPE_LABEL, config_value(*state.config, LINE_CLOCK_TYPE));
    state.report.wrong("line 1 of " + state.config_dir + std::string(CONFIG_FILE_NAME) +
                       " says neither S nor W: write there the type the RTC carries");
    return;
  }
  if (!state.rtc_in_use()) {
    state.report.show(CLOCK_TYPE_LABEL, type_text(type));
    return;
  }
  if (!state.rtc_fields) {
    state.report.show(CLOCK_TYPE_LABEL, type_text(type) + ", not measured: the RTC was not read");
    return;
  }
  long long measured = state.rtc_offset();
  if (agrees(measured, offset_of(state.machine.offsets, type))) {
    judge_agreeing(state, type);
  } else if (agrees(measured, offset_of(state.machine.offsets, other_type(type)))) {
    judge_other_type(state, type);
  } else {
    judge_neither_type(state, type, measured);
  }
}

}  // namespace kw::status
