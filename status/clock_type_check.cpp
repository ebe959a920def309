// Line 1 against what the RTC measures. Every wrong point names the one
// command that mends it: mostly the guard's switching pass, which judges
// the RTC as the view does (common/rtc_offset.h), and whose decision follows
// the event file where the system clock is not synchronised and cannot be
// trusted over the RTC.
#include "common/rtc_offset.h"
#include "common/text.h"
#include "status/labels.h"
#include "status/steps.h"
#include "status/time_texts.h"

namespace kw::status {

namespace {

constexpr char SUMMER = 'S';
constexpr char WINTER = 'W';
constexpr std::string_view SWITCHING_PASS = "wavewarden --switch";
// The guard's switch is off: the pass does nothing until it is on.
constexpr std::string_view GUARD_ON_FIRST = "wavewarden ON && ";
constexpr std::string_view SET_RTC_FROM_SYSTEM_CLOCK = "hwclock --systohc";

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

// The guard's switching pass as the user runs it: with line 2 OFF it must
// be switched on first.
std::string switching_pass(const StatusState& state) {
  std::string pass(SWITCHING_PASS);
  if (guard_switch_on(*state.config, Program::guard)) return pass;
  return std::string(GUARD_ON_FIRST) + pass;
}

std::string config_file(const StatusState& state) {
  return state.config_dir + std::string(CONFIG_FILE_NAME);
}

// Writes `type` into line 1 and keeps its key and its line end.
std::string line_1_written(const StatusState& state, ClockType type) {
  return "sed -i '1s/=.*/= " + std::string(1, letter_of(type)) + "\\r/' " + config_file(state);
}

// Line 1 and the RTC agree: the RTC is at civil time unless a change is due.
void judge_agreeing(StatusState& state, ClockType type) {
  state.report.show(CLOCK_TYPE_LABEL, type_text(type) + ", agrees with the RTC");
  ClockType civil = civil_type(state.machine);
  if (!state.machine.keeps_summer_time || type == civil) return;
  state.report.wrong(
      "the RTC is an hour off civil time: the change to " + time_name(civil) + " is due",
      switching_pass(state) + " makes it");
}

// The RTC carries the other type's offset. Against a synchronised system
// clock, someone else moved it (the pass records its type, then makes a
// change that is due). Against one that is not, the start read the RTC with
// the wrong offset: the pass makes the change that line 1 misses, or sets
// the system clock to the RTC's time; writing the other type into line 1
// would lock the wrong hour in.
void judge_other_type(StatusState& state, ClockType type) {
  ClockType other = other_type(type);
  state.report.show(CLOCK_TYPE_LABEL,
                    type_text(type) + ", disagrees: the RTC carries " + time_name(other) + " (" +
                        offset_text(rtc_offsets_of(state.machine).of(other)) + ")");
  std::string says = "line 1 says " + std::string(1, letter_of(type));
  bool at_civil_time = other == civil_type(state.machine);
  if (state.machine.synchronized) {
    std::string writes = switching_pass(state) + " writes " + letter_of(other) + " into line 1";
    if (at_civil_time) {
      state.report.wrong(says + ", but the RTC shows civil time, " + time_name(other) +
                             " now, and was moved elsewhere",
                         writes);
    } else {
      state.report.wrong(
          "the RTC is an hour off civil time: it carries " + time_name(other) + ", " + says,
          writes + " and makes the change");
    }
    return;
  }
  if (at_civil_time) {
    state.report.wrong(says + ", the RTC carries " + time_name(other) +
                           " and the system clock is not synchronised: a change was missed "
                           "while the machine was off",
                       switching_pass(state) + " makes it and sets the system clock right");
  } else {
    state.report.wrong(says + ", the RTC carries " + time_name(other) +
                           ": the system clock is not synchronised and stands an hour off the "
                           "RTC's time",
                       switching_pass(state) + " sets it to the RTC's time");
  }
}

void judge_neither_type(StatusState& state, ClockType type, long long measured,
                        bool hour_from_civil_time) {
  state.report.show(CLOCK_TYPE_LABEL,
                    type_text(type) + ", disagrees: the RTC is at UTC" + offset_text(measured));
  std::string off =
      "the RTC is " + offset_text(measured - state.machine.offset_now()) + " off civil time";
  if (!state.machine.synchronized) {
    state.report.wrong(off, "once the system clock is synchronised (timedatectl set-ntp true), " +
                                std::string(SET_RTC_FROM_SYSTEM_CLOCK) + " sets it to civil time");
  } else if (hour_from_civil_time) {
    state.report.wrong(off + ", a change made twice",
                       switching_pass(state) + " sets it to civil time");
  } else {
    state.report.wrong(off, std::string(SET_RTC_FROM_SYSTEM_CLOCK) + " sets it to civil time");
  }
}

// The kernel writes UTC into the RTC (common/rtc_offset.h), and in summer
// the RTC loses the hour. Nothing the programs set afterwards changes that;
// an NTP client that leaves the kernel unsynchronised does
// (systemd-timesyncd, once it has started with adjtime saying LOCAL; chrony
// without rtcsync). The guard leaves line 1 alone where the RTC stands at
// the kernel's UTC: the client's setting is the one fix.
void judge_kernel_writes(StatusState& state) {
  const MachineTime& machine = state.machine;
  if (!machine.keeps_summer_time ||
      !kernel_writes_utc(machine.kernel_writes_rtc, rtc_offsets_of(machine))) {
    return;
  }
  state.report.wrong(
      "the kernel writes UTC into the RTC every eleven minutes: NTP keeps it synchronised, and a "
      "start at offset +00:00 never marks the RTC local",
      "systemctl restart systemd-timesyncd has the NTP client leave the RTC alone (chrony: "
      "remove rtcsync from /etc/chrony/chrony.conf)");
}

RtcJudgement judgement_of(const StatusState& state, ClockType recorded) {
  return judge_rtc_offset(static_cast<double>(state.rtc_offset()), rtc_offsets_of(state.machine),
                          recorded);
}

// Line 1 holds neither letter: where the RTC carries one of the types, that
// is the one to write there.
void judge_unknown_type(StatusState& state) {
  state.report.show(CLOCK_TYPE_LABEL, config_value(*state.config, LINE_CLOCK_TYPE));
  std::string says = "line 1 of " + config_file(state) + " says neither S nor W";
  if (state.rtc_in_use() && state.rtc_fields) {
    for (ClockType type : {ClockType::winter, ClockType::summer}) {
      if (judgement_of(state, type).carries == RtcCarries::recorded_type) {
        state.report.wrong(says + ": the RTC carries " + time_name(type),
                           line_1_written(state, type) + " writes " + letter_of(type) + " there");
        return;
      }
    }
  }
  state.report.wrong(says, "write there the type the clock carries");
}

}  // namespace

// Line 1 is judged by what the RTC measures: its fields minus UTC.
void show_clock_type(StatusState& state) {
  if (!state.config) {
    state.report.show(CLOCK_TYPE_LABEL, std::string(NOT_READ));
    return;
  }
  char letter = last_char(state.config->line(LINE_CLOCK_TYPE));
  if (letter != SUMMER && letter != WINTER) return judge_unknown_type(state);
  ClockType type = clock_type_in(*state.config);
  if (!state.rtc_in_use()) {
    state.report.show(CLOCK_TYPE_LABEL, type_text(type));
    return;
  }
  if (!state.rtc_fields) {
    state.report.show(CLOCK_TYPE_LABEL, type_text(type) + ", not measured: the RTC was not read");
    return;
  }
  judge_kernel_writes(state);
  RtcJudgement judgement = judgement_of(state, type);
  if (judgement.carries == RtcCarries::other_type &&
      kernel_wrote_utc(state.machine.kernel_writes_rtc, static_cast<double>(state.rtc_offset()),
                       rtc_offsets_of(state.machine))) {
    return state.report.show(
        CLOCK_TYPE_LABEL, type_text(type) + ", disagrees: the RTC is at UTC, the kernel's write");
  }
  switch (judgement.carries) {
    case RtcCarries::recorded_type:
      return judge_agreeing(state, type);
    case RtcCarries::other_type:
      return judge_other_type(state, type);
    case RtcCarries::neither:
      return judge_neither_type(state, type, state.rtc_offset(), judgement.hour_from_civil_time);
  }
}

}  // namespace kw::status
