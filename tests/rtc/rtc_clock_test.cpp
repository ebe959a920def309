// The built programs on the RTC clock and on the system clock setup, through
// the fake RTC: reading and setting, a busy device, a file that is no RTC, no
// right to set, an RTC that holds no valid time, the refusal where the
// system reads the RTC as UTC, the RTC written after a setting of the system
// clock, the kernel's zone after every run, and the guard's mends of a
// system clock beside the RTC (a stale system clock, an RTC moved elsewhere
// within its drift, a change made twice; none in a zone without summer
// time). Times are compared within 2 seconds: both
// clocks run on with real time. Every run goes through RtcMachine::run
// (rtc_machine.h), which names the sandbox's own system clock file in
// KRONWAVE_SYSTEM_CLOCK and its own adjtime file, and runs the program under
// fake_rtc: no run reaches the machine's clock, its kernel zone or an RTC,
// also with the system clock chosen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/rtc/rtc_machine.h"

namespace kw::rtc_test {
namespace {

using namespace std::chrono_literals;
using std::chrono::hours;

// 1 July 2024 at noon UTC: 14:00 of summer time in Amsterdam, 13:00 of
// winter time.
const sys_seconds NOON_UTC = std::chrono::sys_days{std::chrono::year{2024} / 7 / 1} + 12h;
const std::string SUMMER_TYPE = "Type of Time  (S/W)= S";
const std::string WINTER_TYPE = "Type of Time  (S/W)= W";
const std::string GUARD_OFF = "Wavewarden (OFF/ON)= OFF";
constexpr const char* EVENT_FILE_2024 = "2024  03    31    10     27   02 03\r\n";

class RtcClock : public ::testing::Test {
 protected:
  RtcMachine machine{"Europe/Amsterdam", {{1, SUMMER_TYPE}, {2, GUARD_OFF}}};
};

TEST_F(RtcClock, CommandsReadTheRtcFields) {
  machine.set_rtc(NOON_UTC + 2h);
  machine.set_kernel_offset(-120);
  std::string system_clock = machine.system_clock_text();
  ProgramRun run = machine.run({"kronwave", "-I"});
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Date: 01-07-2024"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("It 's 14:00:0"), std::string::npos) << run.out;
  EXPECT_EQ(machine.system_clock_text(), system_clock);
}

// A start near a change can give the kernel the other type's offset: every
// run of either program, whatever it does, leaves the offset of line 1.
TEST_F(RtcClock, EveryRunLeavesTheKernelTheOffsetOfLineOne) {
  for (std::vector<std::string> program :
       {std::vector<std::string>{"kronwave", "-I"}, {"wavewarden", "-A"}, {"wavewarden", "OFF"}}) {
    SCOPED_TRACE(program[0] + " " + program[1]);
    machine.set_rtc(NOON_UTC + 2h);
    machine.set_system_clock(NOON_UTC);
    machine.set_kernel_offset(-60);
    ProgramRun run = machine.run(program);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(machine.kernel_offset(), -120);
    EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
    EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  }
}

TEST_F(RtcClock, NewTimeSetsTheRtcAndTheSystemClockToTheUtcItStandsFor) {
  machine.set_rtc(NOON_UTC + 2h);
  ProgramRun run = machine.run({"kronwave", "/H", "9"});
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC - 3h));
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC - 5h));
  EXPECT_EQ(machine.kernel_offset(), -120);
}

TEST_F(RtcClock, ClockTypeChangeStepsOnlyTheRtc) {
  machine.set_rtc(NOON_UTC + 2h);
  machine.set_system_clock(NOON_UTC);
  ProgramRun run = machine.run({"kronwave", "-W"});
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 1h));
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  EXPECT_EQ(machine.kernel_offset(), -60);
  EXPECT_EQ(machine.line_1(), 'W');
  run = machine.run({"kronwave", "-S"});
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  EXPECT_EQ(machine.kernel_offset(), -120);
  EXPECT_EQ(machine.line_1(), 'S');
}

TEST_F(RtcClock, BusyDeviceIsTriedAgainForASecond) {
  machine.set_rtc(NOON_UTC + 2h, 3);
  EXPECT_NE(machine.run({"kronwave", "-I"}).out.find("It 's 14:00:0"), std::string::npos);
  machine.set_rtc(NOON_UTC + 2h, 1000);
  ProgramRun run = machine.run({"kronwave", "/H", "9"});
  EXPECT_EQ(run.err, "kronwave: cannot read the RTC /dev/rtc: Device or resource busy\n");
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
}

TEST_F(RtcClock, FailingDeviceAddsItsReasonAndChangesNothing) {
  machine.sandbox().write("not-an-rtc", "");
  std::string not_an_rtc = machine.path("not-an-rtc");
  struct Row {
    std::vector<std::string> fake_options;
    std::string choice;
    std::string reason;
  } rows[] = {
      {{}, "rtc:" + not_an_rtc, "cannot read the RTC " + not_an_rtc + ": not an RTC"},
      {{"--refuse-set"}, "rtc", "cannot set the RTC /dev/rtc: Permission denied"},
      {{"--device", "/dev/rtc1"},
       "rtc",
       "cannot read the RTC /dev/rtc or /dev/rtc0: No such file "
       "or directory"},
      {{"--device", "/dev/rtc1"},
       "rtc:/dev/rtc2",
       "cannot read the RTC /dev/rtc2: No such file or "
       "directory"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.choice);
    machine.set_rtc(NOON_UTC + 2h);
    machine.set_kernel_offset(-120);
    std::string system_clock = machine.system_clock_text();
    std::string config = machine.config();
    ProgramRun run =
        machine.run({"kronwave", "/H", "9"}, row.fake_options, {"KRONWAVE_CLOCK=" + row.choice});
    EXPECT_EQ(run.err, "kronwave: " + row.reason + "\n");
    EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
    EXPECT_EQ(machine.system_clock_text(), system_clock);
    EXPECT_EQ(machine.config(), config);
  }
  EXPECT_EQ(text_of(not_an_rtc), "");
}

// After a dead battery the RTC answers a read with EINVAL: it is named so,
// and a setting of a field starts from civil time and sets it.
TEST_F(RtcClock, RtcWithoutValidTimeIsNamedAndTheFieldSettingsSetIt) {
  const std::string no_valid_time =
      "kronwave: cannot read the RTC /dev/rtc: the RTC holds no valid time; set it with kronwave "
      "/DD and /HM\n";
  machine.set_rtc_without_valid_time();
  machine.set_system_clock(NOON_UTC);
  ProgramRun run = machine.run({"kronwave", "-I"});
  EXPECT_EQ(run.err, no_valid_time);
  EXPECT_EQ(machine.run({"wavewarden", "-A"}).err, "wavewarden" + no_valid_time.substr(8));

  struct Row {
    std::vector<std::string> setting;
    sys_seconds rtc;
  } rows[] = {
      {{"kronwave", "/H", "9"}, NOON_UTC - 3h},
      {{"kronwave", "/DD", "24-12-2023"}, NOON_UTC - std::chrono::days{190} + 2h},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting[1]);
    machine.set_rtc_without_valid_time();
    machine.set_system_clock(NOON_UTC);
    run = machine.run(row.setting);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(stands_at(machine.rtc(), row.rtc));
    EXPECT_TRUE(stands_at(machine.system_clock(), row.rtc - 2h));
    EXPECT_EQ(machine.run({"kronwave", "-I"}).err, "");
  }
}

TEST_F(RtcClock, DeviceNamedIsTheClock) {
  machine.set_rtc(NOON_UTC + 2h);
  ProgramRun run = machine.run({"kronwave", "/H", "9"}, {"--device", "/dev/rtc1"},
                               {"KRONWAVE_CLOCK=rtc:/dev/rtc1"});
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC - 3h));
}

TEST_F(RtcClock, RtcReadAsUtcIsRefusedWithTheFixAndNothingChanges) {
  for (const char* adjtime : {UTC_ADJTIME, ""}) {
    SCOPED_TRACE(adjtime);
    machine.write_adjtime(adjtime);
    machine.set_rtc(NOON_UTC + 2h);
    std::string system_clock = machine.system_clock_text();
    std::string config = machine.config();
    for (std::vector<std::string> program :
         {std::vector<std::string>{"kronwave", "/H", "9"}, {"wavewarden", "-A"}}) {
      ProgramRun run = machine.run(program);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, program[0] + ": " + machine.path("adjtime") +
                             " does not say LOCAL: the system reads the RTC as UTC, and the RTC "
                             "clock would move its UTC at every change; run timedatectl "
                             "set-local-rtc 1\n");
      EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
      EXPECT_EQ(machine.system_clock_text(), system_clock);
      EXPECT_EQ(machine.config(), config);
    }
  }
}

TEST_F(RtcClock, SystemClockSettingIsWrittenToTheRtcAsAdjtimeSays) {
  struct Row {
    const char* adjtime;
    sys_seconds rtc;
  } rows[] = {
      {LOCAL_ADJTIME, NOON_UTC - 3h},
      {UTC_ADJTIME, NOON_UTC - 5h},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.adjtime);
    machine.write_adjtime(row.adjtime);
    machine.set_rtc(NOON_UTC - 24h * 365);
    machine.set_system_clock(NOON_UTC);
    ProgramRun run = machine.run({"kronwave", "/H", "9"}, {}, {"KRONWAVE_CLOCK=system"});
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC - 5h));
    EXPECT_TRUE(stands_at(machine.rtc(), row.rtc));
  }
}

TEST_F(RtcClock, SystemClockSettingStandsWithoutAnRtc) {
  machine.set_rtc(NOON_UTC - 24h * 365);
  machine.set_system_clock(NOON_UTC);
  ProgramRun run =
      machine.run({"kronwave", "/H", "9"}, {"--device", "/dev/rtc1"}, {"KRONWAVE_CLOCK=system"});
  EXPECT_EQ(run.err,
            "kronwave: cannot set the RTC /dev/rtc or /dev/rtc0: No such file or directory\n");
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC - 5h));
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC - 24h * 365));
}

// The guard in July with clock type W: the change to summer time is due.
class GuardBesideTheRtc : public ::testing::Test {
 protected:
  GuardBesideTheRtc() { machine.sandbox().write("cfg/Kronwave.krw", EVENT_FILE_2024); }
  RtcMachine machine{
      "Europe/Amsterdam",
      {{1, WINTER_TYPE}, {10, "Birthday Day-File  ="}, {17, "Logsystem          = N"}}};
};

TEST_F(GuardBesideTheRtc, StaleRtcReadAtStartIsChangedAndTheSystemClockStepped) {
  machine.set_rtc(NOON_UTC + 1h);
  machine.set_system_clock(NOON_UTC - 1h);
  ProgramRun run = machine.run({"wavewarden", "-GA"});
  EXPECT_EQ(run.out,
            "Your time is changing from Wintertime to Summertime\n"
            "The system clock was one hour off the RTC and is set right\n");
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  EXPECT_EQ(machine.line_1(), 'S');
  EXPECT_EQ(machine.kernel_offset(), -120);
}

// Against the synchronised system clock an RTC drifts some seconds a day:
// ten minutes from the other type's offset still count, a second more not.
// Line 1 S in July, the RTC moved back to winter time elsewhere: once that
// is recorded, the change to summer time is made again.
// The start read the RTC with the other type's offset and gave the kernel
// that offset: the stale step mends both.
TEST_F(GuardBesideTheRtc, StaleSystemClockStepSetsTheKernelOffsetToo) {
  machine.sandbox().write("cfg/Kronwave.cfg",
                          e2e::with_lines_replaced(machine.config(), {{1, SUMMER_TYPE}}));
  machine.set_rtc(NOON_UTC + 2h);
  machine.set_system_clock(NOON_UTC + 1h);
  machine.set_kernel_offset(-60);
  ProgramRun run = machine.run({"wavewarden", "--switch"});
  EXPECT_EQ(run.out, "The system clock was one hour off the RTC and is set right\n");
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
  EXPECT_EQ(machine.kernel_offset(), -120);
}

TEST_F(GuardBesideTheRtc, RtcMovedElsewhereIsRecognisedThroughItsDrift) {
  struct Row {
    seconds drift;
    bool recognised;
  } rows[] = {{-9min - 50s, true}, {9min + 50s, true}, {10min + 10s, false}, {-10min - 10s, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.drift.count());
    machine.sandbox().write("cfg/Kronwave.cfg",
                            e2e::with_lines_replaced(machine.config(), {{1, SUMMER_TYPE}}));
    machine.set_rtc(NOON_UTC + 1h + row.drift);
    machine.set_system_clock(NOON_UTC, true);
    ProgramRun run = machine.run({"wavewarden", "-GA"});
    EXPECT_EQ(run.out, row.recognised
                           ? "The RTC was changed to Wintertime elsewhere: Type of Time is now W\n"
                             "Your time is changing from Wintertime to Summertime\n"
                           : "");
    EXPECT_EQ(machine.line_1(), 'S');
    EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + (row.recognised ? 2h : 1h) + row.drift));
    EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  }
}

// The kernel says the clock is synchronised (chrony, ntpd), or
// systemd-timesyncd does by its file.
TEST_F(GuardBesideTheRtc, RtcMovedElsewhereIsRecordedWithoutMovingAClock) {
  for (bool by_timesync : {false, true}) {
    SCOPED_TRACE(by_timesync);
    machine.sandbox().write("cfg/Kronwave.cfg",
                            e2e::with_lines_replaced(machine.config(), {{1, WINTER_TYPE}}));
    machine.set_rtc(NOON_UTC + 2h);
    machine.set_system_clock(NOON_UTC, !by_timesync);
    machine.set_timesync_synchronized(by_timesync);
    ProgramRun run = machine.run({"wavewarden", "-GA"});
    EXPECT_EQ(run.out, "The RTC was changed to Summertime elsewhere: Type of Time is now S\n");
    EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
    EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
    EXPECT_EQ(machine.line_1(), 'S');
    EXPECT_EQ(machine.kernel_offset(), -120);
  }
}

// Where the zone's winter offset is 0, a start in winter never marks the RTC
// local, and while the kernel itself is synchronised (chrony with rtcsync,
// ntpd) it writes UTC into the RTC every eleven minutes, also in summer.
// That write is the kernel's, not a change made elsewhere: line 1 keeps
// civil time's type, and no change is made or undone because of it. In
// winter UTC is civil time, and line 1 follows the RTC as ever.
TEST(GuardWhileTheKernelWritesUtc, KeepsCivilTimesTypeInLineOne) {
  const sys_seconds january_noon_utc = NOON_UTC - std::chrono::days{182};
  struct Row {
    sys_seconds utc;
    std::string out;
    char line_1;
    int kernel_offset;
  } rows[] = {
      {NOON_UTC, "", 'S', -60},
      // The hour after the spring change, when the UTC fields still read
      // as a time before it: no change back is decided on them.
      {std::chrono::sys_days{std::chrono::year{2024} / 3 / 31} + 1h + 7min, "", 'S', -60},
      {january_noon_utc, "The RTC was changed to Wintertime elsewhere: Type of Time is now W\n",
       'W', 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(text_of(row.utc));
    RtcMachine machine{"Europe/London", {{1, SUMMER_TYPE}, {17, "Logsystem          = N"}}};
    machine.sandbox().write("cfg/Kronwave.krw", "2024  03    31    10     27   01 02\r\n");
    machine.set_rtc(row.utc);
    machine.set_system_clock(row.utc, true);
    ProgramRun run = machine.run({"wavewarden", "--switch"});
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(machine.line_1(), row.line_1);
    EXPECT_TRUE(stands_at(machine.rtc(), row.utc));
    EXPECT_TRUE(stands_at(machine.system_clock(), row.utc));
    EXPECT_EQ(machine.kernel_offset(), row.kernel_offset);
  }
}

// A second system moved the RTC to summer time while this one was off, and
// this one's guard made the change again: once the system clock is
// synchronised, the RTC stands an hour past civil time at neither type's
// offset and is set to civil time.
TEST_F(GuardBesideTheRtc, ChangeMadeTwiceIsSetToCivilTimeWhileSynchronised) {
  machine.sandbox().write(
      "cfg/Kronwave.cfg",
      e2e::with_lines_replaced(machine.config(),
                               {{1, SUMMER_TYPE}, {17, "Logsystem          = Y"}}));
  machine.set_rtc(NOON_UTC + 3h);
  machine.set_system_clock(NOON_UTC, true);
  ProgramRun run = machine.run({"wavewarden", "--switch"});
  EXPECT_EQ(run.out,
            "The RTC was one hour off civil time, a change made twice, and is set to civil time\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC + 2h));
  EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
  EXPECT_EQ(machine.line_1(), 'S');
  EXPECT_EQ(machine.kernel_offset(), -120);
  EXPECT_NE(machine.sandbox().read("cfg/Kronwave.log").value_or("").find("a change made twice"),
            std::string::npos);
}

// A zone without summer time has no second offset for the RTC: the guard
// refuses as it refuses the change, and no clock moves, though line 1's S
// puts the RTC an hour off the zone's only offset.
TEST(GuardInAZoneWithoutSummerTime, RefusesAndMovesNoClock) {
  RtcMachine machine{"Etc/UTC", {{1, SUMMER_TYPE}, {17, "Logsystem          = N"}}};
  machine.sandbox().write("cfg/Kronwave.krw", EVENT_FILE_2024);
  for (const char* option : {"--switch", "-A"}) {
    SCOPED_TRACE(option);
    machine.set_rtc(NOON_UTC);
    machine.set_system_clock(NOON_UTC);
    std::string config = machine.config();
    ProgramRun run = machine.run({"wavewarden", option});
    EXPECT_EQ(run.out,
              "The time zone Etc/UTC keeps no summer time; set the machine's own zone with "
              "timedatectl set-timezone\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(stands_at(machine.rtc(), NOON_UTC));
    EXPECT_TRUE(stands_at(machine.system_clock(), NOON_UTC));
    EXPECT_EQ(machine.config(), config);
  }
}

}  // namespace
}  // namespace kw::rtc_test
