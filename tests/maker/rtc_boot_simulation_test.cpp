// A machine whose RTC is the clock, kept in local time, with the system
// clock beside it, around each change of a year in its own zone, with the
// event file that kronwave-krw made. It starts as the system's start does
// (the system clock set from the RTC fields read as local time with the
// zone's offset of that moment), is off across a change, stays on across
// it with the hourly `wavewarden --switch`, or resumes after it; someone
// else moves its RTC while NTP synchronises it. After every guard run the
// RTC shows the zone's civil time, the system clock true UTC and line 1 the
// true clock type: no change is ever made twice.
#include <date/tz.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/maker/run_maker.h"
#include "tests/maker/simulated_zone.h"
#include "tests/rtc/rtc_machine.h"

namespace kw::maker_test {
namespace {

using namespace std::chrono_literals;
using rtc_test::real_now;
using rtc_test::RtcMachine;
using rtc_test::stands_at;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr hours BEFORE_THE_CHANGE{1};
const seconds TIMES_OFF[] = {2h, 72h};
const minutes PAST_THE_HOUR[] = {0min, 30min};
// The hourly timer runs a minute past every hour; a change falls on an hour.
constexpr minutes TIMER_MINUTE{1};
constexpr int TIMER_RUNS = 4;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr std::string_view TYPE_KEY = "Type of Time  (S/W)= ";

// One machine: its files, and how far the simulated true UTC runs ahead of
// the real one (all clocks run on with real time).
class Machine {
 public:
  Machine(const SimulatedZone& z, const std::string& event_file, sys_seconds start)
      : zone_(date::locate_zone(z.zone)),
        files_(z.zone, {{1, std::string(TYPE_KEY) + true_type(start)},
                        {10, "Birthday Day-File  ="},
                        {17, "Logsystem          = N"}}),
        ahead_(start - real_now()) {
    files_.sandbox().write("cfg/Kronwave.krw", event_file);
    files_.set_rtc(civil_time(now()));
    files_.set_system_clock(now());
  }

  sys_seconds now() const { return real_now() + ahead_; }

  // Off or asleep: only the RTC counts on.
  void pass(seconds time) {
    sys_seconds fields = files_.rtc();
    ahead_ += time;
    files_.set_rtc(fields + time);
  }

  // A start: the system reads the RTC fields as local time with the zone's
  // offset of this moment, and gives the kernel that offset; then the boot
  // unit's run.
  void start(bool synchronized = false) {
    files_.set_system_clock(files_.rtc() - zone_->get_info(now()).offset, synchronized);
    files_.set_kernel_offset(minutes_west(now()));
    run_guard({"wavewarden", "-GA"});
  }

  // A resume: the kernel puts the system clock forward by the time asleep.
  void resume() {
    files_.set_system_clock(now());
    run_guard({"wavewarden", "--switch"});
  }

  // Running on, the system clock on true UTC; while NTP keeps it
  // synchronised, the kernel writes the RTC from it with the zone offset
  // it was last given. Then the timer's run.
  void run_on(seconds time, bool synchronized) {
    pass(time);
    files_.set_system_clock(now(), synchronized);
    if (synchronized) files_.set_rtc(now() - minutes{*files_.kernel_offset()});
    run_guard({"wavewarden", "--switch"});
  }

  // Someone else (another system, hwclock, timedated) puts the RTC on civil
  // time; line 1 still says what the guard last recorded.
  void rtc_moved_elsewhere() { files_.set_rtc(civil_time(now())); }

  void run_guard(const std::vector<std::string>& program) {
    rtc_test::ProgramRun run = files_.run(program);
    std::string at = date::format("%F %T UTC", now());
    EXPECT_TRUE(stands_at(files_.rtc(), civil_time(now())))
        << "RTC after " << program[1] << " at " << at << ":\n"
        << run.out << run.err;
    EXPECT_TRUE(stands_at(files_.system_clock(), now()))
        << "system clock after " << program[1] << " at " << at << ":\n"
        << run.out << run.err;
    EXPECT_EQ(files_.line_1(), true_type(now())) << "line 1 after " << program[1] << " at " << at;
    // The kernel's own writes of the RTC keep the civil time.
    EXPECT_EQ(files_.kernel_offset(), minutes_west(now()))
        << "kernel offset after " << program[1] << " at " << at;
  }

 private:
  sys_seconds civil_time(sys_seconds t) const {
    return sys_seconds{zone_->to_local(t).time_since_epoch()};
  }
  int minutes_west(sys_seconds t) const {
    return -static_cast<int>(zone_->get_info(t).offset.count() / SECONDS_PER_MINUTE);
  }
  // "S" while the zone keeps summer time.
  char true_type(sys_seconds t) const { return zone_->get_info(t).save != 0min ? 'S' : 'W'; }

  const date::time_zone* zone_;
  RtcMachine files_;
  seconds ahead_;
};

class RtcBootSimulation : public testing::TestWithParam<SimulatedZone> {
 protected:
  void SetUp() override {
    e2e::Sandbox maker;
    MakerRun made = run_maker(
        maker, {"-o", "$ROOT/Kronwave.krw", GetParam().zone, std::to_string(GetParam().year)});
    ASSERT_EQ(made.status, 0) << made.err;
    event_file = maker.read("Kronwave.krw").value_or("");
    changes = changes_of(GetParam());
    ASSERT_EQ(changes.size(), 2u);
  }

  Machine machine_at(sys_seconds start) const { return Machine(GetParam(), event_file, start); }

  std::string event_file;
  std::vector<sys_seconds> changes;
};

TEST_P(RtcBootSimulation, OffAcrossEachChangeThenAlreadyRight) {
  for (sys_seconds change : changes) {
    for (seconds off : TIMES_OFF) {
      for (minutes past : PAST_THE_HOUR) {
        SCOPED_TRACE("off " + std::to_string(off.count() / 3600) + " h across " +
                     date::format("%F %T UTC", change) + " from minute " +
                     std::to_string(past.count()));
        Machine machine = machine_at(change - BEFORE_THE_CHANGE + past);
        machine.start();
        machine.pass(off);
        machine.start();
        machine.pass(1h);
        machine.start();
      }
    }
  }
}

TEST_P(RtcBootSimulation, RtcMovedElsewhereWhileSynchronisedKeepsItsChange) {
  for (sys_seconds change : changes) {
    SCOPED_TRACE(date::format("across %F %T UTC", change));
    Machine off = machine_at(change - BEFORE_THE_CHANGE);
    off.start();
    off.pass(2h);
    off.rtc_moved_elsewhere();
    off.start(true);
    off.start(true);
    Machine on = machine_at(change - BEFORE_THE_CHANGE);
    on.start();
    on.run_on(BEFORE_THE_CHANGE + 30min, true);
    on.rtc_moved_elsewhere();
    on.run_on(1min, true);
    on.run_on(1h, true);
  }
}

TEST_P(RtcBootSimulation, LeftOnAcrossEachChangeWithTheHourlyRun) {
  for (sys_seconds change : changes) {
    for (bool synchronized : {false, true}) {
      SCOPED_TRACE(date::format("on across %F %T UTC", change) +
                   (synchronized ? ", synchronised" : ""));
      Machine machine = machine_at(change - 2h + TIMER_MINUTE);
      machine.start();
      for (int run = 0; run < TIMER_RUNS; ++run) machine.run_on(1h, synchronized);
    }
  }
}

TEST_P(RtcBootSimulation, ResumedAfterEachChange) {
  for (sys_seconds change : changes) {
    for (seconds asleep : TIMES_OFF) {
      SCOPED_TRACE("asleep " + std::to_string(asleep.count() / 3600) + " h across " +
                   date::format("%F %T UTC", change));
      Machine machine = machine_at(change - BEFORE_THE_CHANGE);
      machine.start();
      machine.pass(asleep);
      machine.resume();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, RtcBootSimulation,
                         testing::Values(SimulatedZone{"Europe/Amsterdam", 2026},
                                         SimulatedZone{"Europe/Amsterdam", 2027},
                                         SimulatedZone{"Europe/London", 2026},
                                         SimulatedZone{"Europe/London", 2027},
                                         SimulatedZone{"America/New_York", 2026},
                                         SimulatedZone{"America/New_York", 2027},
                                         SimulatedZone{"Australia/Sydney", 2026},
                                         SimulatedZone{"Australia/Sydney", 2027},
                                         SimulatedZone{"Pacific/Auckland", 2026},
                                         SimulatedZone{"Pacific/Auckland", 2027}),
                         zone_test_name);

}  // namespace
}  // namespace kw::maker_test
