#include "common/rtc_offset.h"
#include "common/text.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

constexpr char SUMMER = 'S';
constexpr char WINTER = 'W';
constexpr std::string_view CORRECTS_LINE_1 =
    "wavewarden --switch corrects line 1 while the kernel reports the clock synchronised";
constexpr std::string_view SETS_CIVIL_TIME =
    "wavewarden --switch sets it to civil time while line 2 is ON";
constexpr std::string_view SET_RTC_TO_CIVIL_TIME =
    "set the RTC to civil time (hwclock --systohc, once the system clock is right)";

char letter_of(ClockType type) {
  return type == ClockType::summer ? SUMMER : WINTER;
}

std::string time_name(ClockType type) {
  return type == ClockType::summer ? "summer time" : "winter time";
}

std::string type_text(ClockType type) {
  return std::string(1, letter_of(type)) + " (" + time_name(type) + ")";
}

RtcOffsets rtc_offsets_of(const MachineTime& machine) {
  return {machine.offsets.winter_seconds, machine.offsets.summer_seconds, machine.offset_now()};
}

// The type of civil time now.
ClockType civil_type(const MachineTime& machine) {
  bool summer = machine.keeps_summer_time && machine.offset_now() == machine.offsets.summer_seconds;
  return summer ? ClockType::summer : ClockType::winter;
}

// Line 1 and the RTC agree: the RTC is at civil time unless a change is due.
void judge_agreeing(StatusState& state, ClockType type) {
  state.report.show(CLOCK_TYPE_LABEL, type_text(type) + ", agrees with the RTC");
  ClockType civil = civil_type(state.machine);
  if (!state.machine.keeps_summer_time || type == civil) return;
  state.report.wrong("the RTC is an hour off civil time: the change to " + time_name(civil) +
                     " is due: wavewarden --switch makes it while line 2 is ON, or run kronwave -" +
                     letter_of(civil));
}

// The RTC carries the other type's offset: someone else moved it, or a
// change went past unseen.
void judge_other_type(StatusState& state, ClockType type) {
  ClockType other = other_type(type);
  state.report.show(CLOCK_TYPE_LABEL,
                    type_text(type) + ", disagrees: the RTC carries " + time_name(other) + " (" +
                        offset_text(rtc_offsets_of(state.machine).of(other)) + ")");
  if (other == civil_type(state.machine)) {
    state.report.wrong("line 1 says " + std::string(1, letter_of(type)) +
                       ", but the RTC shows civil time, " + time_name(other) +
                       " now: " + std::string(CORRECTS_LINE_1) + ", or write " + letter_of(other) +
                       " into line 1 of " + state.config_dir + std::string(CONFIG_FILE_NAME));
    return;
  }
  state.report.wrong("the RTC is an hour off civil time: it carries " + time_name(other) +
                     ", line 1 says " + letter_of(type) + ": " + std::string(CORRECTS_LINE_1) +
                     " and then makes the change, or " + std::string(SET_RTC_TO_CIVIL_TIME));
}

void judge_neither_type(StatusState& state, ClockType type, long long measured,
                        bool hour_from_civil_time) {
  state.report.show(CLOCK_TYPE_LABEL,
                    type_text(type) + ", disagrees: the RTC is at UTC" + offset_text(measured));
  if (hour_from_civil_time && state.machine.synchronized) {
    state.report.wrong("the RTC is " + offset_text(measured - state.machine.offset_now()) +
                       " off civil time, a change made twice: " + std::string(SETS_CIVIL_TIME));
    return;
  }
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
  char letter = last_char(state.config->line(LINE_CLOCK_TYPE));
  if (letter != SUMMER && letter != WINTER) {
    state.report.show(CLOCK_TYPE_LABEL, config_value(*state.config, LINE_CLOCK_TYPE));
    state.report.wrong("line 1 of " + state.config_dir + std::string(CONFIG_FILE_NAME) +
                       " says neither S nor W: write there the type the RTC carries");
    return;
  }
  ClockType type = clock_type_in(*state.config);
  if (!state.rtc_in_use()) {
    state.report.show(CLOCK_TYPE_LABEL, type_text(type));
    return;
  }
  if (!state.rtc_fields) {
    state.report.show(CLOCK_TYPE_LABEL, type_text(type) + ", not measured: the RTC was not read");
    return;
  }
  long long measured = state.rtc_offset();
  RtcJudgement judgement =
      judge_rtc_offset(static_cast<double>(measured), rtc_offsets_of(state.machine), type);
  switch (judgement.carries) {
    case RtcCarries::recorded_type:
      return judge_agreeing(state, type);
    case RtcCarries::other_type:
      return judge_other_type(state, type);
    case RtcCarries::neither:
      return judge_neither_type(state, type, measured, judgement.hour_from_civil_time);
  }
}

}  // namespace kw::status
