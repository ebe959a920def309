// A machine whose stopped clock counts on while it is off, booted hourly
// around each change of a year (and once after three days off across each
// change, and in the hours before the spring change after a winter off with
// summer time still on its clock) with `wavewarden -A` and the
// event file that kronwave-krw made: after every boot the clock shows the
// zone's civil time of that instant.
#include <date/tz.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sandbox.h"
#include "tests/maker/run_maker.h"
#include "tests/maker/simulated_zone.h"

namespace kw::maker_test {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr const char* CLOCK_FORMAT = "%Y-%m-%d %H:%M:%S";
constexpr std::size_t CLOCK_TEXT_LENGTH = 19;
constexpr int HOURLY_BOOTS = 13;  // from six hours before a change to six after
constexpr hours FIRST_BOOT_BEFORE = hours{6};
constexpr hours OFF_BEFORE = hours{36};  // the machine is switched off this long before
constexpr hours DAYS_OFF = hours{72};    // and stays off three days
const minutes BOOT_MINUTES[] = {minutes{0}, minutes{30}};
// A machine last run before the autumn change is booted every half hour in
// the hours before the spring change, summer time still on its clock.
constexpr hours SUMMER_LEFT_ON_BOOTS_FROM = hours{3};
constexpr minutes SUMMER_LEFT_ON_BOOTS_EVERY = minutes{30};

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One simulated machine: its configuration directory, its stopped clock,
// and the instant of real time at which it stands.
class Machine {
 public:
  // `summer_left_on`: the machine was last run in summer time and kept it
  // since; `start` lies in winter time, which its clock shows an hour ahead.
  Machine(const SimulatedZone& z, date::sys_seconds start, bool summer_left_on = false)
      : zone_(date::locate_zone(z.zone)) {
    MakerRun made =
        run_maker(sandbox_, {"-o", "$ROOT/cfg/Kronwave.krw", z.zone, std::to_string(z.year)});
    EXPECT_EQ(made.status, 0) << made.err;
    now_ = start;
    boot_.args = {"wavewarden", "-A"};
    boot_.clock = summer_left_on ? date::format(CLOCK_FORMAT, zone_->to_local(now_) + hours{1})
                                 : civil_time(now_);
    char type = summer_left_on ? 'S' : clock_type(now_);
    boot_.config_lines = {{1, std::string("Type of Time  (S/W)= ") + type},
                          {10, "Birthday Day-File  ="},
                          {17, "Logsystem          = N"}};
    sandbox_.prepare(boot_, read_text(std::string(KW_SOURCE_DIR) + "/example/Kronwave.cfg"));
  }

  // The clock and the machine's time run on while it is off.
  void stay_off(seconds off) {
    now_ += off;
    int y, m, d, hh, mm, ss;
    ASSERT_EQ(std::sscanf(clock_text().c_str(), "%d-%d-%d %d:%d:%d", &y, &m, &d, &hh, &mm, &ss), 6)
        << clock_text();
    date::local_seconds shown =
        date::local_days{date::year{y} / m / d} + hours{hh} + minutes{mm} + seconds{ss};
    sandbox_.write("clock", date::format(CLOCK_FORMAT, shown + off) + "\n");
  }

  // A boot: the guard runs once; the clock must then show civil time.
  void boot_and_expect_civil_time() {
    e2e::RunResult run = sandbox_.run(boot_);
    std::string config = sandbox_.read("cfg/Kronwave.cfg").value_or("");
    std::string type_line = config.substr(0, config.find("\r\n"));
    EXPECT_EQ(clock_text(), civil_time(now_))
        << "at " << date::format(CLOCK_FORMAT, now_) << " UTC, the guard printed:\n"
        << run.stdout_text << run.stderr_text;
    EXPECT_EQ(type_line, std::string("Type of Time  (S/W)= ") + clock_type(now_));
  }

  date::sys_seconds now() const { return now_; }

 private:
  std::string clock_text() const {
    return sandbox_.read("clock").value_or("").substr(0, CLOCK_TEXT_LENGTH);
  }
  std::string civil_time(date::sys_seconds t) const {
    return date::format(CLOCK_FORMAT, zone_->to_local(t));
  }
  // "S" while the zone keeps its higher offset of the year.
  char clock_type(date::sys_seconds t) const {
    date::sys_info info = zone_->get_info(t);
    date::sys_info other = zone_->get_info(
        info.offset > zone_->get_info(info.end).offset ? info.end : info.begin - seconds{1});
    return info.offset > other.offset ? 'S' : 'W';
  }

  const date::time_zone* zone_;
  e2e::Sandbox sandbox_;
  e2e::Case boot_;
  date::sys_seconds now_;
};

// Whether the zone's offset rises at `change`.
bool is_spring_change(const SimulatedZone& z, date::sys_seconds change) {
  const date::time_zone* zone = date::locate_zone(z.zone);
  return zone->get_info(change).offset > zone->get_info(change - seconds{1}).offset;
}

// Off since before the autumn change, started before the spring change.
void boot_with_summer_left_on_before(const SimulatedZone& z, date::sys_seconds spring) {
  for (date::sys_seconds boot = spring - SUMMER_LEFT_ON_BOOTS_FROM; boot < spring;
       boot += SUMMER_LEFT_ON_BOOTS_EVERY) {
    SCOPED_TRACE("summer time left on, booted at " + date::format(CLOCK_FORMAT, boot) + " UTC");
    Machine machine(z, boot, true);
    machine.boot_and_expect_civil_time();
  }
}

void simulate_boots_around_each_change(const SimulatedZone& z) {
  std::vector<date::sys_seconds> changes = changes_of(z);
  ASSERT_EQ(changes.size(), 2u);
  for (date::sys_seconds change : changes) {
    for (minutes past : BOOT_MINUTES) {
      SCOPED_TRACE("hourly boots at minute " + std::to_string(past.count()) + " around " +
                   date::format(CLOCK_FORMAT, change) + " UTC");
      Machine machine(z, change - FIRST_BOOT_BEFORE + past);
      for (int boot = 0; boot < HOURLY_BOOTS; ++boot) {
        machine.boot_and_expect_civil_time();
        machine.stay_off(hours{1});
      }
    }
    {
      SCOPED_TRACE("three days off across " + date::format(CLOCK_FORMAT, change) + " UTC");
      Machine machine(z, change - OFF_BEFORE);
      machine.boot_and_expect_civil_time();
      machine.stay_off(DAYS_OFF);
      machine.boot_and_expect_civil_time();
    }
    if (is_spring_change(z, change)) boot_with_summer_left_on_before(z, change);
  }
}

class BootSimulation : public testing::TestWithParam<SimulatedZone> {};

TEST_P(BootSimulation, ClockShowsCivilTimeAfterEveryBoot) {
  simulate_boots_around_each_change(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Northern, BootSimulation,
                         testing::Values(SimulatedZone{"Europe/Amsterdam", 2026},
                                         SimulatedZone{"Europe/Amsterdam", 2027},
                                         SimulatedZone{"America/New_York", 2027},
                                         SimulatedZone{"Europe/London", 2027}),
                         zone_test_name);

// Years whose change back to winter time comes first: the guard reads them
// as southern-hemisphere years. Casablanca's year has its lower offset in
// February and March.
INSTANTIATE_TEST_SUITE_P(Southern, BootSimulation,
                         testing::Values(SimulatedZone{"Australia/Sydney", 2027},
                                         SimulatedZone{"Pacific/Auckland", 2027},
                                         SimulatedZone{"Africa/Casablanca", 2027}),
                         zone_test_name);

// Summer time ending at midnight, held as hour 24 of the day before, and
// beginning at midnight (Santiago, Beirut, Cairo) or an hour before it
// (Nuuk); Cairo 2024 ends it on the last day of October.
INSTANTIATE_TEST_SUITE_P(Midnight, BootSimulation,
                         testing::Values(SimulatedZone{"America/Santiago", 2027},
                                         SimulatedZone{"Asia/Beirut", 2027},
                                         SimulatedZone{"America/Nuuk", 2027},
                                         SimulatedZone{"Africa/Cairo", 2024}),
                         zone_test_name);

}  // namespace
}  // namespace kw::maker_test
