// SIGKILL and SIGTERM at random moments of a change of clock type (kronwave
// -S and -W, wavewarden -A on the spring change day), on a clock file, on the
// system clock (its stand-in file) and on the RTC clock (under the fake RTC),
// then the next run, in the same boot or after a restart: the clock and
// line 1 always agree afterwards. No run ever leaves the clock an hour off
// the type that line 1 records, nor moves it a second hour; the one outcome
// besides agreement is an interrupted change that nothing can settle (the
// system clock after a restart): its record stays, and the clock has not
// moved again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "common/clock_instant.h"
#include "tests/fake_rtc/rtc_state.h"
#include "tests/stress/fixtures.h"

namespace kw::stress {
namespace {

using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::sys_seconds;

constexpr int ROUNDS = 10;
// Two clocks read one after the other stand within this of each other.
constexpr seconds TOLERANCE{2};
constexpr const char* CHANGE_RECORD = "cfg/Kronwave.chg";
constexpr const char* LOCAL_ADJTIME = "0.000000 0 0.000000\n0\nLOCAL\n";
// The RTC clock runs in a zone that keeps summer time, its offsets in 1995.
constexpr const char* RTC_ZONE = "TZ=Europe/Amsterdam";
constexpr seconds WINTER_OFFSET = hours(1);
constexpr seconds SUMMER_OFFSET = hours(2);

enum class ClockKind { clock_file, system_clock, rtc };
enum class NextRun { same_boot, next_start };

struct Change {
  const char* name;
  std::vector<std::string> args;
  const char* type_before;  // line 1 before
  const char* guard_switch;
  const char* start;  // the clock's reading at the start, local time
  seconds shift;      // what the change moves the clock by
};

const Change TO_SUMMER{"kronwave -S", {"kronwave", "-S"}, WINTER_TYPE,
                       GUARD_OFF,     JUNE_NOON,          hours(1)};
const Change TO_WINTER{"kronwave -W", {"kronwave", "-W"}, SUMMER_TYPE,
                       GUARD_OFF,     JUNE_NOON,          -hours(1)};
const Change GUARD_SPRING{"wavewarden -A", {"wavewarden", "-A"}, WINTER_TYPE,
                          GUARD_ON,        SPRING_CHANGE_HOUR,   hours(1)};

struct Interruption {
  const Change* change;
  ClockKind clock;
  int signal;
  NextRun next;
};

std::string name_of(const Interruption& run) {
  std::string name;
  for (const std::string& arg : run.change->args) {
    for (char c : arg) {
      if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
  }
  name += run.clock == ClockKind::clock_file     ? "_ClockFile"
          : run.clock == ClockKind::system_clock ? "_SystemClock"
                                                 : "_Rtc";
  name += run.signal == SIGKILL ? "_Kill" : "_Term";
  name += run.next == NextRun::same_boot ? "_SameBoot" : "_NextStart";
  return name;
}

void PrintTo(const Interruption& run, std::ostream* out) {
  *out << name_of(run);
}

sys_seconds real_now() {
  return std::chrono::floor<seconds>(std::chrono::system_clock::now());
}

sys_seconds seconds_of_text(const std::string& text) {
  std::optional<ClockFileLine> line = parse_clock_file(text);
  if (!line || line->kind != ClockFileLine::Kind::stopped) {
    throw std::runtime_error("not a stopped clock: " + text);
  }
  const ClockInstant& at = line->instant;
  using namespace std::chrono;
  return sys_days{year{at.date.year} / at.date.month / at.date.day} + hours{at.time.hour} +
         minutes{at.time.minute} + seconds{at.time.second};
}

std::string signed_offset(seconds offset) {
  return (offset.count() >= 0 ? "+" : "") + std::to_string(offset.count());
}

// One machine in the tests' sandbox: the configuration directory, the clock
// of its kind, the boot id's stand-in, and the programs run under the fake
// RTC, so that not even the system clock's settings reach a real RTC.
class Machine {
 public:
  Machine(const Change& change, ClockKind clock) : change_(change), clock_(clock) {}

  std::optional<std::string> read(const std::string& relative) const { return box_.read(relative); }

  // The configuration with line 1 as before the change, the clock at the
  // change's start, the first boot.
  void lay_out() {
    box_.lay_out(config_with(change_.type_before, change_.guard_switch), change_.start);
    box_.write("adjtime", LOCAL_ADJTIME);
    box_.write("boot_id", "first-boot\n");
    laid_out_ = real_now();
    start_ = seconds_of_text(change_.start);
    fake_rtc::RtcState rtc;
    rtc.fields = fake_rtc::fields_of(start_);
    rtc.since = std::chrono::system_clock::now();
    switch (clock_) {
      case ClockKind::clock_file:
        rtc.fields = fake_rtc::fields_of(laid_out_);  // nothing sets it
        box_.write("system-clock", "+0\n");
        break;
      case ClockKind::system_clock:
        box_.write("system-clock", signed_offset(start_ - laid_out_) + "\n");
        break;
      case ClockKind::rtc:
        box_.write("system-clock", signed_offset(start_ - offset_before() - laid_out_) + "\n");
        break;
    }
    fake_rtc::write_rtc_state(box_.path("rtc"), rtc);
  }

  // A restart: another boot id, and the system clock synchronised (the RTC
  // clock's runs can then measure which offset the fields carry).
  void restart() {
    box_.write("boot_id", "second-boot\n");
    std::string text = read("system-clock").value_or("+0\n");
    box_.write("system-clock", text + "synchronized\n");
  }

  // The change started, under the fake RTC. The sandbox's environment names
  // a stand-in system clock, kernel and adjtime file for every run
  // (KRONWAVE_SYSTEM_CLOCK=$ROOT/system-clock, KRONWAVE_ADJTIME;
  // e2e::Sandbox::environment), so the system clock and the RTC clock here
  // never reach the machine's own clock or the kernel's zone.
  pid_t start() {
    std::vector<std::string> args = {"fake_rtc", "$ROOT/rtc", "--",
                                     std::string(KW_BIN_DIR) + "/" + change_.args.at(0)};
    args.insert(args.end(), change_.args.begin() + 1, change_.args.end());
    std::vector<std::string> env = {"KRONWAVE_BOOT_ID=$ROOT/boot_id"};
    switch (clock_) {
      case ClockKind::clock_file:
        break;
      case ClockKind::system_clock:
        env.push_back("KRONWAVE_CLOCK=system");
        break;
      case ClockKind::rtc:
        env.push_back("KRONWAVE_CLOCK=rtc");
        env.push_back(RTC_ZONE);
        break;
    }
    pid_t fake = box_.start(args, env);
    box_.release();
    return fake;
  }
  void wait() { box_.wait_all(); }
  void run_to_end() {
    start();
    wait();
  }

  // The clock's reading now, local time as seconds.
  sys_seconds clock_now() const {
    switch (clock_) {
      case ClockKind::clock_file:
        return seconds_of_text(read("clocks/clock").value_or(""));
      case ClockKind::system_clock:
        return real_now() + seconds{std::stoll(read("system-clock").value_or("x"))};
      case ClockKind::rtc:
        return fake_rtc::seconds_of(fake_rtc::rtc_fields_now(box_.path("rtc")));
    }
    return {};
  }
  // What the clock reads now had no change been made.
  sys_seconds unchanged_now() const {
    return clock_ == ClockKind::clock_file ? start_ : start_ + (real_now() - laid_out_);
  }
  bool line_1_changed() const {
    std::string config = read("cfg/Kronwave.cfg").value_or("");
    return config.substr(0, config.find("\r\n")) != change_.type_before;
  }

 private:
  seconds offset_before() const {
    return std::string(change_.type_before) == SUMMER_TYPE ? SUMMER_OFFSET : WINTER_OFFSET;
  }

  const Change& change_;
  ClockKind clock_;
  e2e::Sandbox box_;
  sys_seconds laid_out_{};
  sys_seconds start_{};
};

// The program that fake_rtc runs, once it runs `program`: a child killed
// before it runs the program would leave fake_rtc waiting for its device.
std::optional<pid_t> program_under(pid_t fake, const std::string& program) {
  std::ifstream children("/proc/" + std::to_string(fake) + "/task/" + std::to_string(fake) +
                         "/children");
  pid_t child = 0;
  if (!(children >> child)) return std::nullopt;
  std::error_code not_there;
  std::filesystem::path runs =
      std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", not_there);
  if (not_there || runs != program) return std::nullopt;
  return child;
}

bool near(sys_seconds a, sys_seconds b) {
  return a - b <= TOLERANCE && b - a <= TOLERANCE;
}

class InterruptedChangeTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(InterruptedChangeTest, LeavesTheClockAndLineOneAgreeing) {
  const Interruption& run = GetParam();
  Machine machine(*run.change, run.clock);

  machine.lay_out();
  auto began = std::chrono::steady_clock::now();
  machine.run_to_end();
  auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  ASSERT_TRUE(machine.line_1_changed()) << "the run makes no change to interrupt";
  ASSERT_TRUE(near(machine.clock_now(), machine.unchanged_now() + run.change->shift));

  std::mt19937 random(20261221 + static_cast<unsigned>(run.signal));
  std::uniform_int_distribution<long> moment(0, whole_run.count());
  std::map<std::string, int> faults;
  int unsettled = 0;
  for (int round = 0; round < ROUNDS; ++round) {
    machine.lay_out();
    pid_t fake = machine.start();
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    kill(program_under(fake, std::string(KW_BIN_DIR) + "/" + run.change->args.at(0)).value_or(fake),
         run.signal);
    machine.wait();
    sys_seconds after_kill = machine.clock_now();
    bool moved_at_kill = !near(after_kill, machine.unchanged_now());

    if (run.next == NextRun::next_start) machine.restart();
    machine.run_to_end();

    sys_seconds now = machine.clock_now();
    sys_seconds unchanged = machine.unchanged_now();
    bool changed = machine.line_1_changed();
    if (near(now, changed ? unchanged + run.change->shift : unchanged)) continue;
    if (!changed && machine.read(CHANGE_RECORD) && moved_at_kill &&
        near(now, unchanged + run.change->shift)) {
      ++unsettled;  // the record waits to be settled; nothing moved again
      continue;
    }
    long off = (now - (changed ? unchanged + run.change->shift : unchanged)).count();
    ++faults[std::string(changed ? "line 1 new" : "line 1 old") + ", the clock " +
             std::to_string(off) + " s off it"];
  }
  std::string summary;
  for (const auto& [fault, count] : faults)
    summary += "  " + std::to_string(count) + "x " + fault + "\n";
  EXPECT_TRUE(faults.empty()) << ROUNDS << " interruptions of " << name_of(run) << ":\n" << summary;
  if (run.clock != ClockKind::system_clock || run.next == NextRun::same_boot) {
    EXPECT_EQ(unsettled, 0) << "left unsettled where the clock tells";
  }
}

std::vector<Interruption> every_interruption() {
  std::vector<Interruption> all;
  for (const Change* change : {&TO_SUMMER, &TO_WINTER, &GUARD_SPRING}) {
    for (ClockKind clock : {ClockKind::clock_file, ClockKind::system_clock, ClockKind::rtc}) {
      for (int signal : {SIGKILL, SIGTERM}) {
        for (NextRun next : {NextRun::same_boot, NextRun::next_start}) {
          all.push_back({change, clock, signal, next});
        }
      }
    }
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Changes, InterruptedChangeTest, ::testing::ValuesIn(every_interruption()),
                         [](const ::testing::TestParamInfo<Interruption>& param) {
                           return name_of(param.param);
                         });

}  // namespace
}  // namespace kw::stress
