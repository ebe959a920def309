// kronwave-status on a sandbox: the system clock, adjtime and the
// configuration directory in temporary files, the RTC behind fake_rtc (or a
// regular file named as the device), so that no real clock or device is
// read. Each case names the lines the view must hold and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/config.h"
#include "maker/event_file.h"
#include "maker/year_changes.h"
#include "tests/e2e/sandbox.h"
#include "tests/fake_rtc/rtc_state.h"

namespace kw::status_test {
namespace {

const std::string BIN_DIR = KW_BIN_DIR;
const std::string STATUS = BIN_DIR + "/kronwave-status";

// Where the case chooses the clock.
enum class Choice { environment, environment_file, nowhere };

struct StatusCase {
  std::string name;
  std::string zone;        // TZ
  std::string utc;         // the system clock, stopped
  std::string rtc_fields;  // the fake RTC's fields; empty: no fake RTC
  std::string adjtime_mode;
  char clock_type;  // line 1
  std::string event_zone;
  int event_year;
  std::string clock;  // KRONWAVE_CLOCK's value
  Choice choice;
  int exit_status;
  std::vector<std::string> lines;  // each a whole line of standard output
  // fake_rtc serves this device only: the usual ones are missing.
  std::string only_device = "";
  // The record of an interrupted change of clock type; empty: none.
  std::string change_record = "";
};

// GoogleTest names a case by its name, not by its bytes.
void PrintTo(const StatusCase& c, std::ostream* out) {
  *out << c.name;
}

const std::string AMSTERDAM = "Europe/Amsterdam";
const std::string JULY_NOON_UTC = "2026-07-15 12:00:00";
const std::string EVENT_FILE = "$ROOT/cfg/Kronwave.krw";
const std::string REMAKE_EVENT_FILE = "run kronwave-krw --output " + EVENT_FILE + " " + AMSTERDAM;
const std::string CORRECTS_LINE_1 =
    "wavewarden --switch corrects line 1 while the kernel reports the clock synchronised";
const std::string USUAL_RTC = "the RTC /dev/rtc or /dev/rtc0";

// Amsterdam in July, the RTC clock chosen in the environment, as `changed`
// leaves it: the cases below change one thing each.
StatusCase amsterdam(std::string name, std::string rtc_fields, char clock_type, int exit_status,
                     std::vector<std::string> lines,
                     const std::function<void(StatusCase&)>& changed = nullptr) {
  StatusCase c{std::move(name), AMSTERDAM,           JULY_NOON_UTC, std::move(rtc_fields),
               "LOCAL",         clock_type,          AMSTERDAM,     2026,
               "rtc",           Choice::environment, exit_status,   std::move(lines)};
  if (changed) changed(c);
  return c;
}

std::vector<StatusCase> status_cases() {
  std::vector<StatusCase> cases;
  cases.push_back(amsterdam(
      "AllAgree", "2026-07-15 14:00:00", 'S', 0,
      {"              Clock: " + USUAL_RTC + " (KRONWAVE_CLOCK=rtc in $ROOT/cfg/wavewarden.env)",
       "     Universal time: 2026-07-15 12:00:00 UTC",
       "         Local time: 2026-07-15 14:00:00 CEST",
       "          Time zone: Europe/Amsterdam (winter +01:00, summer +02:00 in 2026)",
       "            adjtime: LOCAL, the RTC read as local time ($ROOT/adjtime)",
       "   NTP synchronized: no", "      Configuration: $ROOT/cfg/Kronwave.cfg",
       "Line 1 (clock type): S (summer time), agrees with the RTC",
       "         Event file: " + EVENT_FILE + ": year 2026, made for Europe/Amsterdam",
       "        Event check: matches Europe/Amsterdam 2026",
       "        Next change: 2026-10-25 03:00, back to 02:00, winter time (Europe/Amsterdam)",
       "     Line 2 (guard): ON"},
      [](StatusCase& c) { c.choice = Choice::environment_file; }));

  cases.push_back(amsterdam("AdjtimeUtc", "2026-07-15 14:00:00", 'S', 1,
                            {"            adjtime: UTC, the RTC read as UTC ($ROOT/adjtime)",
                             "adjtime says UTC: run timedatectl set-local-rtc 1"},
                            [](StatusCase& c) { c.adjtime_mode = "UTC"; }));

  // Line 1 against what the RTC measures, one case for each judgement.
  cases.push_back(amsterdam(
      "RtcInWinterTimeInJuly", "2026-07-15 13:00:00", 'S', 1,
      {"Line 1 (clock type): S (summer time), disagrees: the RTC carries winter time (+01:00)",
       "the RTC is an hour off civil time: it carries winter time, line 1 says S: " +
           CORRECTS_LINE_1 +
           " and then makes the change, or set the RTC to civil time (hwclock --systohc, once "
           "the system clock is right)"}));
  cases.push_back(amsterdam(
      "StaleLineOneRtcAtCivilTime", "2026-07-15 14:00:00", 'W', 1,
      {"Line 1 (clock type): W (winter time), disagrees: the RTC carries summer time (+02:00)",
       "line 1 says W, but the RTC shows civil time, summer time now: " + CORRECTS_LINE_1 +
           ", or write S into line 1 of $ROOT/cfg/Kronwave.cfg"}));
  cases.push_back(amsterdam(
      "ChangeDue", "2026-07-15 13:00:00", 'W', 1,
      {"Line 1 (clock type): W (winter time), agrees with the RTC",
       "the RTC is an hour off civil time: the change to summer time is due: wavewarden --switch "
       "makes it while line 2 is ON, or run kronwave -S"}));
  cases.push_back(amsterdam(
      "RtcMinutesOff", "2026-07-15 14:10:00", 'S', 1,
      {"Line 1 (clock type): S (summer time), disagrees: the RTC is at UTC+02:10",
       "the RTC is +00:10 off civil time: set the RTC to civil time (hwclock --systohc, once "
       "the system clock is right)"}));

  cases.push_back(amsterdam(
      "EventFileForAnotherZone", "2026-07-15 14:00:00", 'S', 1,
      {"         Event file: " + EVENT_FILE + ": year 2026, made for America/New_York",
       "        Event check: differs from Europe/Amsterdam 2026: the file gives 03-08 02 and "
       "11-01 02, the tz database 03-29 02 and 10-25 03",
       "the event file was made for America/New_York, the zone is Europe/Amsterdam: " +
           REMAKE_EVENT_FILE},
      [](StatusCase& c) { c.event_zone = "America/New_York"; }));

  cases.push_back(
      amsterdam("EventFileOfAnotherYear", "2026-07-15 14:00:00", 'S', 1,
                {"         Event file: " + EVENT_FILE + ": year 2025, made for Europe/Amsterdam",
                 "the event file is for 2025: " + REMAKE_EVENT_FILE},
                [](StatusCase& c) { c.event_year = 2025; }));

  cases.push_back(amsterdam(
      "ZoneWithoutSummerTime", "2026-07-15 12:00:00", 'W', 1,
      {"          Time zone: UTC (+00:00 all of 2026, no summer time)",
       "        Event check: not made: the zone keeps no summer time",
       "        Next change: none in the tz database for UTC",
       "the zone UTC keeps no summer time in 2026: the guard has no change to make; set the "
       "machine's zone (timedatectl set-timezone ZONE)"},
      [](StatusCase& c) { c.zone = "UTC"; }));

  cases.push_back(amsterdam(
      "NotAnRtc", "", 'S', 1,
      {"              Clock: the RTC $ROOT/not-an-rtc (KRONWAVE_CLOCK=rtc:$ROOT/not-an-rtc in "
       "the environment)",
       "         RTC fields: cannot read the RTC $ROOT/not-an-rtc: not an RTC",
       "Line 1 (clock type): S (summer time), not measured: the RTC was not read",
       "cannot read the RTC $ROOT/not-an-rtc: not an RTC: name the RTC's device in "
       "KRONWAVE_CLOCK=rtc:DEVICE; reading it needs root"},
      [](StatusCase& c) { c.clock = "rtc:$ROOT/not-an-rtc"; }));

  // The system clock setup: civil time in the system clock, read in UTC; the
  // event file gives the zone it names.
  cases.push_back(amsterdam(
      "SystemClock", "2026-07-15 14:00:00", 'S', 0,
      {"              Clock: the system clock (the default: no KRONWAVE_CLOCK in the "
       "environment or $ROOT/cfg/wavewarden.env)",
       "         RTC fields: 2026-07-15 14:00:00 (UTC+00:00)",
       "Line 1 (clock type): S (summer time)", "        Event check: matches Europe/Amsterdam 2026",
       "        Next change: 2026-10-25 03:00, back to 02:00, winter time (Europe/Amsterdam)"},
      [](StatusCase& c) {
        c.zone = "UTC0";
        c.utc = "2026-07-15 14:00:00";
        c.adjtime_mode = "UTC";
        c.choice = Choice::nowhere;
      }));

  const StatusCase system_clock = cases.back();
  StatusCase no_rtc = system_clock;
  no_rtc.name = "SystemClockWithoutRtc";
  no_rtc.only_device = "$ROOT/elsewhere";
  no_rtc.lines = {"         RTC fields: cannot read " + USUAL_RTC + ": No such file or directory"};
  cases.push_back(no_rtc);

  StatusCase in_zone = system_clock;
  in_zone.name = "SystemClockInZoneWithSummerTime";
  in_zone.zone = AMSTERDAM;
  in_zone.exit_status = 1;
  in_zone.lines = {
      "The time zone Europe/Amsterdam keeps summer time itself; run with a fixed zone such as "
      "TZ=UTC0; or choose the RTC: KRONWAVE_CLOCK=rtc in $ROOT/cfg/wavewarden.env"};
  cases.push_back(in_zone);

  StatusCase interrupted = system_clock;
  interrupted.name = "InterruptedChange";
  interrupted.change_record = "change of clock type\n";
  interrupted.exit_status = 1;
  interrupted.lines = {
      " Interrupted change: $ROOT/cfg/Kronwave.chg",
      "a change of clock type was interrupted: the next change settles it where the clock tells, "
      "else run wavewarden --settle S or wavewarden --settle W, the type the clock shows"};
  cases.push_back(interrupted);
  return cases;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of the sandbox but the run's own output, with its bytes.
std::map<std::string, std::string> files_of(const e2e::Sandbox& box) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(box.root())) {
    std::string name = entry.path().filename();
    if (entry.is_regular_file() && !name.starts_with(".std")) {
      files[entry.path()] = file_text(entry.path());
    }
  }
  return files;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void lay_out(const e2e::Sandbox& box, const StatusCase& c) {
  std::string config = file_text(KW_SOURCE_DIR "/dist/config/Kronwave.cfg");
  box.write(
      "cfg/Kronwave.cfg",
      e2e::with_lines_replaced(config, {{LINE_CLOCK_TYPE, std::string(key_field(1)) + c.clock_type},
                                        {LINE_GUARD_SWITCH, std::string(key_field(2)) + "ON"}}));
  box.write("cfg/Kronwave.krw",
            maker::event_file_text(c.event_zone, c.event_year,
                                   maker::find_year_changes(c.event_zone, c.event_year)));
  if (c.choice == Choice::environment_file) {
    box.write("cfg/wavewarden.env",
              "# the clock of both programs\nKRONWAVE_CLOCK=" + c.clock + "\n");
  }
  if (!c.change_record.empty()) box.write("cfg/Kronwave.chg", c.change_record);
  box.write("system-clock", c.utc + "\n");
  box.write("adjtime", "0.0 0 0.0\n0\n" + c.adjtime_mode + "\n");
  box.write("not-an-rtc", "");
  if (!c.rtc_fields.empty()) {
    fake_rtc::RtcState rtc;
    rtc.fields = *fake_rtc::parse_fields(c.rtc_fields);
    rtc.since = std::chrono::system_clock::now();
    fake_rtc::write_rtc_state(box.path("rtc"), rtc);
  }
}

e2e::Case run_of(const StatusCase& c) {
  e2e::Case run;
  if (c.rtc_fields.empty()) {
    run.args = {"kronwave-status"};
  } else {
    run.args = {"fake_rtc"};
    if (!c.only_device.empty()) run.args.insert(run.args.end(), {"--device", c.only_device});
    run.args.insert(run.args.end(), {"$ROOT/rtc", "--", STATUS});
  }
  run.env = {"TZ=" + c.zone, "KRONWAVE_SYSTEM_CLOCK=$ROOT/system-clock",
             "KRONWAVE_ADJTIME=$ROOT/adjtime"};
  if (c.choice == Choice::environment) {
    run.env.push_back("KRONWAVE_CLOCK=" + c.clock);
  } else {
    run.env_unset = {"KRONWAVE_CLOCK"};
  }
  return run;
}

class StatusView : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusView, ShowsItsLinesAndChangesNothing) {
  const StatusCase& c = GetParam();
  e2e::Sandbox box;
  lay_out(box, c);
  std::map<std::string, std::string> before = files_of(box);
  e2e::RunResult result = box.run(run_of(c));

  ASSERT_TRUE(WIFEXITED(result.wait_status)) << result.stderr_text;
  EXPECT_EQ(WEXITSTATUS(result.wait_status), c.exit_status) << result.stdout_text;
  std::vector<std::string> shown = lines_of(result.stdout_text);
  for (const std::string& line : c.lines) {
    EXPECT_NE(std::find(shown.begin(), shown.end(), box.expand(line)), shown.end())
        << "missing: " << box.expand(line) << "\nin:\n"
        << result.stdout_text;
  }
  // Everything agrees: no wrong point follows the view.
  if (c.exit_status == 0) {
    EXPECT_EQ(std::find(shown.begin(), shown.end(), ""), shown.end()) << result.stdout_text;
  }
  EXPECT_EQ(files_of(box), before) << "the run changed a file";
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusView, ::testing::ValuesIn(status_cases()),
                         [](const auto& each) { return each.param.name; });

// The event check is the maker's own: the view shows what kronwave-krw
// --check says of the same file.
TEST(StatusEventCheck, SaysWhatTheMakersCheckSays) {
  for (const StatusCase& c : status_cases()) {
    e2e::Sandbox box;
    lay_out(box, c);
    std::string shown = box.run(run_of(c)).stdout_text;
    if (shown.find("Event check: not made") != std::string::npos) continue;
    e2e::Case check;
    check.args = {"kronwave-krw", "--check", box.path("cfg/Kronwave.krw"), AMSTERDAM, "2026"};
    std::string said = box.run(check).stdout_text;
    said = said.substr(said.find(": ") + 2);
    EXPECT_NE(shown.find("        Event check: " + said), std::string::npos)
        << c.name << ": " << said << "in:\n"
        << shown;
  }
}

// Without the system clock or the choice of clock there is no view: one
// line on standard error.
TEST(StatusCannotBeShown, SaysWhyOnStandardError) {
  struct Unreadable {
    std::string name;
    std::string system_clock;  // the system clock file's text
    bool environment_file_is_a_directory;
    std::string err;
  };
  const std::vector<Unreadable> cases = {
      {"system clock", "soon\n", false,
       "kronwave-status: the system clock file $ROOT/system-clock cannot be understood: its first "
       "line must be \"YYYY-MM-DD HH:MM:SS[.hh]\", \"+N\" or \"-N\"\n"},
      {"wavewarden.env", JULY_NOON_UTC + "\n", true,
       "kronwave-status: cannot open $ROOT/cfg/wavewarden.env: not a regular file\n"},
  };
  for (const Unreadable& c : cases) {
    e2e::Sandbox box;
    box.write("system-clock", c.system_clock);
    if (c.environment_file_is_a_directory) {
      std::filesystem::create_directory(box.path("cfg/wavewarden.env"));
    }
    e2e::Case run;
    run.args = {"kronwave-status"};
    run.env = {"KRONWAVE_SYSTEM_CLOCK=$ROOT/system-clock", "KRONWAVE_ADJTIME=$ROOT/adjtime"};
    run.env_unset = {"KRONWAVE_CLOCK"};
    e2e::RunResult result = box.run(run);
    EXPECT_EQ(WEXITSTATUS(result.wait_status), 1) << c.name;
    EXPECT_EQ(result.stdout_text, "") << c.name;
    EXPECT_EQ(result.stderr_text, box.expand(c.err)) << c.name;
  }
}

struct UsageCase {
  std::vector<std::string> args;
  int exit_status;
  std::string out_start;
  std::string err;
};

TEST(StatusCommandLine, HelpVersionAndUsageErrors) {
  const std::vector<UsageCase> cases = {
      {{"--help"}, 0, "Usage: kronwave-status [OPTION]...\n", ""},
      {{"-V"}, 0, "kronwave-status 1.31\n", ""},
      {{"now"}, 2, "", "kronwave-status: no arguments are taken (see kronwave-status --help)\n"},
      {{"--colour"},
       2,
       "",
       "kronwave-status: unknown option '--colour' (see kronwave-status --help)\n"},
      {{"--version=2"},
       2,
       "",
       "kronwave-status: option '--version' takes no argument (see kronwave-status --help)\n"},
  };
  for (const UsageCase& c : cases) {
    e2e::Sandbox box;
    e2e::Case run;
    run.args = {"kronwave-status"};
    run.args.insert(run.args.end(), c.args.begin(), c.args.end());
    e2e::RunResult result = box.run(run);
    EXPECT_EQ(WEXITSTATUS(result.wait_status), c.exit_status) << c.args[0];
    EXPECT_TRUE(result.stdout_text.starts_with(c.out_start)) << c.args[0] << result.stdout_text;
    if (c.out_start.empty()) {
      EXPECT_EQ(result.stdout_text, "") << c.args[0];
    }
    EXPECT_EQ(result.stderr_text, c.err) << c.args[0];
  }
}

}  // namespace
}  // namespace kw::status_test
