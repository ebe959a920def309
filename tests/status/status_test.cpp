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
  std::string guard_switch = "ON";  // line 2
  std::string zone_line = "+1";     // line 12
  // The configuration's text as laid out, from the one of the case.
  std::function<std::string(const std::string&)> config_changed = nullptr;
  bool event_file = true;
  bool config_file = true;
  // systemd runs the stand-in machine, with these units enabled.
  bool systemd_runs = false;
  std::vector<std::string> enabled_units = {};
  // systemd-timesyncd's word that it synchronised the clock (its file).
  bool timesync_synchronized = false;
  // The kernel itself reports the clock as synchronised (chrony, ntpd).
  bool kernel_synchronized = false;
  // The RTC's battery died: it holds no valid time.
  bool rtc_without_valid_time = false;
  // The command line that the view advises and that mends the state.
  std::string mend = "";
  // The system clock after it, where the view cannot tell the right hour
  // from the wrong one; empty: as it was.
  std::string utc_after = "";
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
const std::string SWITCH = "wavewarden --switch";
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

// A configuration text (CR LF lines) with line n (from 1) left out.
std::string without_line(const std::string& text, int n) {
  std::string kept;
  int line = 0;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start) + 1;
    if (line != n - 1) kept += text.substr(start, end - start);
    start = end;
  }
  return kept;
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
       "     Line 12 (zone): +1, agrees: Europe/Amsterdam is +01:00 in winter",
       "         Event file: " + EVENT_FILE + ": year 2026, made for Europe/Amsterdam",
       "        Event check: matches Europe/Amsterdam 2026",
       "        Next change: 2026-10-25 03:00, back to 02:00, winter time (Europe/Amsterdam)",
       "     Line 2 (guard): ON"},
      [](StatusCase& c) { c.choice = Choice::environment_file; }));

  cases.push_back(amsterdam("GuardOff", "2026-07-15 14:00:00", 'S', 1,
                            {"     Line 2 (guard): OFF, the guard makes no change",
                             "line 2 is OFF: no summer or winter change will ever be made: run "
                             "KRONWAVE=$ROOT/cfg/ wavewarden ON"},
                            [](StatusCase& c) { c.guard_switch = "OFF"; }));

  // Line 12 is the zone that kronwave -I names and /Z moves the clock from.
  cases.push_back(amsterdam(
      "ZoneLineOfUniversalTime", "2026-07-15 14:00:00", 'S', 1,
      {"     Line 12 (zone): 0, disagrees: Europe/Amsterdam is +01:00 in winter",
       "line 12 says 0, but Europe/Amsterdam is +01:00 in winter: kronwave -I names another zone, "
       "and /Z would move the clock from it: run sed -i '12s/.*/Zone Time          = +1\\r/' "
       "$ROOT/cfg/Kronwave.cfg"},
      [](StatusCase& c) { c.zone_line = "0"; }));

  // timesyncd leaves the kernel unsynchronised where the RTC is local.
  cases.push_back(amsterdam("SynchronisedByTimesync", "2026-07-15 14:00:00", 'S', 0,
                            {"   NTP synchronized: yes"},
                            [](StatusCase& c) { c.timesync_synchronized = true; }));

  cases.push_back(amsterdam("AdjtimeUtc", "2026-07-15 14:00:00", 'S', 1,
                            {"            adjtime: UTC, the RTC read as UTC ($ROOT/adjtime)",
                             "adjtime says UTC: run timedatectl set-local-rtc 1"},
                            [](StatusCase& c) { c.adjtime_mode = "UTC"; }));

  // Line 1 against what the RTC measures, one case for each judgement; each
  // wrong point names the command that mends it (StatusAdvice below runs it).
  auto synchronised = [](StatusCase& c) { c.timesync_synchronized = true; };
  cases.push_back(amsterdam(
      "RtcInWinterTimeInJuly", "2026-07-15 13:00:00", 'S', 1,
      {"Line 1 (clock type): S (summer time), disagrees: the RTC carries winter time (+01:00)",
       "the RTC is an hour off civil time: it carries winter time, line 1 says S: " + SWITCH +
           " writes W into line 1 and makes the change"},
      [](StatusCase& c) {
        c.timesync_synchronized = true;
        c.mend = SWITCH;
      }));
  cases.push_back(amsterdam(
      "SystemClockAnHourOffTheRtc", "2026-07-15 13:00:00", 'S', 1,
      {"line 1 says S, the RTC carries winter time: the system clock is not synchronised and "
       "stands an hour off the RTC's time: " +
       SWITCH + " sets it to the RTC's time"},
      [](StatusCase& c) {
        c.mend = SWITCH;
        c.utc_after = "2026-07-15 11:00:00";
      }));
  cases.push_back(amsterdam(
      "RtcMovedElsewhereToCivilTime", "2026-07-15 14:00:00", 'W', 1,
      {"Line 1 (clock type): W (winter time), disagrees: the RTC carries summer time (+02:00)",
       "line 1 says W, but the RTC shows civil time, summer time now, and was moved elsewhere: " +
           SWITCH + " writes S into line 1"},
      [](StatusCase& c) {
        c.timesync_synchronized = true;
        c.mend = SWITCH;
      }));
  // Off across the change: the start read the stale RTC as summer time, and
  // the system clock is an hour behind. Writing S into line 1 would lock the
  // wrong hour in.
  cases.push_back(amsterdam(
      "ChangeMissedWhileOff", "2026-07-15 13:00:00", 'W', 1,
      {"Line 1 (clock type): W (winter time), disagrees: the RTC carries summer time (+02:00)",
       "line 1 says W, the RTC carries summer time and the system clock is not synchronised: a "
       "change was missed while the machine was off: " +
           SWITCH + " makes it and sets the system clock right"},
      [](StatusCase& c) {
        c.utc = "2026-07-15 11:00:00";
        c.mend = SWITCH;
        c.utc_after = "2026-07-15 12:00:00";
      }));
  cases.push_back(
      amsterdam("ChangeDue", "2026-07-15 13:00:00", 'W', 1,
                {"Line 1 (clock type): W (winter time), agrees with the RTC",
                 "the RTC is an hour off civil time: the change to summer time is due: " + SWITCH +
                     " makes it"},
                [](StatusCase& c) { c.mend = SWITCH; }));
  cases.push_back(amsterdam(
      "ChangeDueWithTheGuardOff", "2026-07-15 13:00:00", 'W', 1,
      {"the RTC is an hour off civil time: the change to summer time is due: wavewarden ON && " +
       SWITCH + " makes it"},
      [](StatusCase& c) {
        c.guard_switch = "OFF";
        c.mend = "wavewarden ON && " + SWITCH;
      }));
  cases.push_back(
      amsterdam("ChangeMadeTwice", "2026-07-15 15:00:00", 'S', 1,
                {"Line 1 (clock type): S (summer time), disagrees: the RTC is at UTC+03:00",
                 "the RTC is +01:00 off civil time, a change made twice: " + SWITCH +
                     " sets it to civil time"},
                [](StatusCase& c) {
                  c.timesync_synchronized = true;
                  c.mend = SWITCH;
                }));
  cases.push_back(amsterdam(
      "LineOneNeitherType", "2026-07-15 14:00:00", 'X', 1,
      {"line 1 of $ROOT/cfg/Kronwave.cfg says neither S nor W: the RTC carries summer time: sed "
       "-i '1s/=.*/= S\\r/' $ROOT/cfg/Kronwave.cfg writes S there"},
      [](StatusCase& c) { c.mend = "sed -i '1s/=.*/= S\\r/' $ROOT/cfg/Kronwave.cfg"; }));
  cases.push_back(
      amsterdam("RtcMinutesOff", "2026-07-15 14:20:00", 'S', 1,
                {"Line 1 (clock type): S (summer time), disagrees: the RTC is at UTC+02:20",
                 "the RTC is +00:20 off civil time: hwclock --systohc sets it to civil time"},
                synchronised));
  cases.push_back(amsterdam(
      "RtcMinutesOffUnsynchronised", "2026-07-15 14:20:00", 'S', 1,
      {"the RTC is +00:20 off civil time: once the system clock is synchronised (timedatectl "
       "set-ntp true), hwclock --systohc sets it to civil time"}));

  // The kernel's eleven-minute writes keep local time where a start marked
  // the RTC local, which no start at offset 0 does.
  cases.push_back(amsterdam("KernelWritesLocalTime", "2026-07-15 14:00:00", 'S', 0,
                            {"   NTP synchronized: yes"},
                            [](StatusCase& c) { c.kernel_synchronized = true; }));
  cases.push_back(amsterdam(
      "KernelWritesUtcWhereWinterIsUtc", "2026-07-15 13:00:00", 'S', 1,
      {"Line 1 (clock type): S (summer time), agrees with the RTC",
       "the kernel writes UTC into the RTC every eleven minutes: NTP keeps it synchronised, and a "
       "start at offset +00:00 never marks the RTC local: systemctl restart systemd-timesyncd has "
       "the NTP client leave the RTC alone (chrony: remove rtcsync from /etc/chrony/chrony.conf)"},
      [](StatusCase& c) {
        c.zone = c.event_zone = "Europe/London";
        c.kernel_synchronized = true;
      }));
  // Once it has written: the guard leaves line 1 alone, and only the NTP
  // client's setting mends the RTC.
  cases.push_back(amsterdam(
      "KernelWroteUtcInSummer", "2026-07-15 12:00:00", 'S', 1,
      {"Line 1 (clock type): S (summer time), disagrees: the RTC is at UTC, the kernel's write",
       "the kernel writes UTC into the RTC every eleven minutes: NTP keeps it synchronised, and a "
       "start at offset +00:00 never marks the RTC local: systemctl restart systemd-timesyncd has "
       "the NTP client leave the RTC alone (chrony: remove rtcsync from /etc/chrony/chrony.conf)"},
      [](StatusCase& c) {
        c.zone = c.event_zone = "Europe/London";
        c.kernel_synchronized = true;
      }));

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

  cases.push_back(
      amsterdam("ZoneWithoutSummerTime", "2026-07-15 12:00:00", 'W', 1,
                {"          Time zone: UTC (+00:00 all of 2026, no summer time)",
                 "        Event check: not made: the zone keeps no summer time",
                 "        Next change: none in the tz database for UTC",
                 "the zone UTC keeps no summer time in 2026: the guard has no change to make: run "
                 "timedatectl set-timezone ZONE, the machine's own zone (as Europe/Amsterdam)"},
                [](StatusCase& c) { c.zone = "UTC"; }));

  cases.push_back(amsterdam(
      "RtcWithoutValidTime", "2026-07-15 14:00:00", 'S', 1,
      {"         RTC fields: " + USUAL_RTC + " holds no valid time",
       "Line 1 (clock type): S (summer time), not measured: the RTC was not read",
       "the RTC holds no valid time: kronwave /HM 14:00 sets it to civil time, with the system "
       "clock's date"},
      [](StatusCase& c) {
        c.rtc_without_valid_time = true;
        c.mend = "kronwave /HM 14:00";
      }));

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

  StatusCase legacy_utc = system_clock;
  legacy_utc.name = "SystemClockWithAdjtimeUtc";
  legacy_utc.adjtime_mode = "UTC";
  legacy_utc.exit_status = 1;
  legacy_utc.lines = {
      "adjtime says UTC: the system clock's civil time goes into the RTC and is read back as UTC "
      "at the next start: run timedatectl set-local-rtc 1"};
  cases.push_back(legacy_utc);

  StatusCase legacy_zone_line = system_clock;
  legacy_zone_line.name = "SystemClockWithZoneLineOfUniversalTime";
  legacy_zone_line.zone_line = "0";
  legacy_zone_line.exit_status = 1;
  legacy_zone_line.lines = {
      "     Line 12 (zone): 0, disagrees: Europe/Amsterdam is +01:00 in winter",
      "line 12 says 0, but Europe/Amsterdam is +01:00 in winter: kronwave -I names another zone, "
      "and /Z would move the clock from it: run sed -i '12s/.*/Zone Time          = +1\\r/' "
      "$ROOT/cfg/Kronwave.cfg"};
  cases.push_back(legacy_zone_line);

  StatusCase no_zone = system_clock;
  no_zone.name = "SystemClockWithoutEventFileInUtc";
  no_zone.zone = "Etc/UTC";
  no_zone.event_file = false;
  no_zone.exit_status = 1;
  no_zone.lines = {"        Event check: not made: the event file names no zone",
                   "there is no event file " + EVENT_FILE + ": run kronwave-krw --output " +
                       EVENT_FILE +
                       " ZONE, the zone whose civil time the clock shows (as Europe/Amsterdam)"};
  cases.push_back(no_zone);

  // A configuration that the programs cannot read: its fault, and the edit.
  cases.push_back(amsterdam(
      "ConfigurationWithoutLine21", "2026-07-15 14:00:00", 'S', 1,
      {"$ROOT/cfg/Kronwave.cfg holds 22 items where the programs read 23, one a line: line 21 "
       "(Reserved 2) is missing: run sed -i '21i\\Reserved 2         =\\r' "
       "$ROOT/cfg/Kronwave.cfg"},
      [](StatusCase& c) {
        c.config_changed = [](const std::string& text) { return without_line(text, 21); };
      }));
  cases.push_back(amsterdam(
      "ConfigurationWithoutLine9", "2026-07-15 14:00:00", 'S', 1,
      {"$ROOT/cfg/Kronwave.cfg holds 22 items where the programs read 23, one a line: line 9 "
       "(Year) is missing: run sed -i '9i\\Year               = 2026\\r' "
       "$ROOT/cfg/Kronwave.cfg"},
      [](StatusCase& c) {
        c.config_changed = [](const std::string& text) { return without_line(text, 9); };
      }));
  cases.push_back(amsterdam(
      "ConfigurationWithoutLine8", "2026-07-15 14:00:00", 'S', 1,
      {"$ROOT/cfg/Kronwave.cfg holds 22 items where the programs read 23, one a line: line 8 "
       "(Date Changer) is missing: run sed -i '8i\\Date Changer       =\\r' "
       "$ROOT/cfg/Kronwave.cfg"},
      [](StatusCase& c) {
        c.config_changed = [](const std::string& text) { return without_line(text, 8); };
      }));
  cases.push_back(amsterdam(
      "ConfigurationWithComma", "2026-07-15 14:00:00", 'S', 1,
      {"$ROOT/cfg/Kronwave.cfg holds 24 items where the programs read 23, one a line: a comma "
       "ends a value, and line 16 of the file holds one: run sed -i '16s/,/ /g' "
       "$ROOT/cfg/Kronwave.cfg"},
      [](StatusCase& c) {
        c.config_changed = [](const std::string& text) {
          return e2e::with_lines_replaced(text,
                                          {{LINE_VIRUS_COMMAND, "Virus Name         = scan,all"}});
        };
      }));

  cases.push_back(amsterdam(
      "NoConfiguration", "2026-07-15 14:00:00", 'S', 1,
      {"cannot open $ROOT/cfg/Kronwave.cfg: No such file or directory: copy the default "
       "configuration there (cp /usr/share/kronwave/Kronwave.cfg $ROOT/cfg/), or set KRONWAVE to "
       "the configuration directory"},
      [](StatusCase& c) { c.config_file = false; }));

  // Where systemd runs the machine, the guard's units must be enabled.
  cases.push_back(amsterdam("UnitsNotEnabled", "2026-07-15 14:00:00", 'S', 1,
                            {"              Units: not enabled: wavewarden-switch.timer",
                             "systemd runs the machine, but not enabled: wavewarden-switch.timer: "
                             "run systemctl enable wavewarden-switch.timer"},
                            [](StatusCase& c) {
                              c.systemd_runs = true;
                              c.enabled_units = {"sysinit.target.wants/wavewarden.service"};
                            }));
  cases.push_back(amsterdam("UnitsEnabled", "2026-07-15 14:00:00", 'S', 0,
                            {"              Units: enabled"}, [](StatusCase& c) {
                              c.choice = Choice::environment_file;
                              c.systemd_runs = true;
                              c.enabled_units = {"sysinit.target.wants/wavewarden.service",
                                                 "timers.target.wants/wavewarden-switch.timer"};
                            }));
  StatusCase interrupted = system_clock;
  interrupted.name = "InterruptedChange";
  interrupted.change_record = "change of clock type\n";
  interrupted.exit_status = 1;
  interrupted.lines = {
      " Interrupted change: $ROOT/cfg/Kronwave.chg",
      "a change of clock type was interrupted: the next change settles it where the clock tells, "
      "else run KRONWAVE=$ROOT/cfg/ wavewarden --settle S or --settle W, the type the clock shows"};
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

// The log stays in the sandbox, for the fixes that write it.
void lay_out(const e2e::Sandbox& box, const StatusCase& c) {
  std::string config = e2e::with_lines_replaced(
      file_text(KW_SOURCE_DIR "/dist/config/Kronwave.cfg"),
      {{LINE_CLOCK_TYPE, std::string(key_field(LINE_CLOCK_TYPE)) + c.clock_type},
       {LINE_GUARD_SWITCH, std::string(key_field(LINE_GUARD_SWITCH)) + c.guard_switch},
       {LINE_ZONE_TIME, std::string(key_field(LINE_ZONE_TIME)) + c.zone_line},
       {LINE_LOG_NAME, std::string(key_field(LINE_LOG_NAME)) + box.path("cfg/Kronwave.log")}});
  if (c.config_file) {
    box.write("cfg/Kronwave.cfg", c.config_changed ? c.config_changed(config) : config);
  }
  if (c.event_file) {
    box.write("cfg/Kronwave.krw",
              maker::event_file_text(c.event_zone, c.event_year,
                                     maker::find_year_changes(c.event_zone, c.event_year)));
  }
  std::filesystem::create_directories(box.path("systemd/etc/systemd/system"));
  if (c.systemd_runs) std::filesystem::create_directories(box.path("systemd/run/systemd/system"));
  for (const std::string& link : c.enabled_units) {
    std::filesystem::path path = box.path("systemd/etc/systemd/system/" + link);
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink("/usr/lib/systemd/system/" + path.filename().string(), path);
  }
  if (c.choice == Choice::environment_file) {
    box.write("cfg/wavewarden.env",
              "# the clock of both programs\nKRONWAVE_CLOCK=" + c.clock + "\n");
  }
  if (!c.change_record.empty()) box.write("cfg/Kronwave.chg", c.change_record);
  box.write("system-clock", c.utc + "\n" + (c.kernel_synchronized ? "synchronized\n" : ""));
  box.write("adjtime", "0.0 0 0.0\n0\n" + c.adjtime_mode + "\n");
  box.write("not-an-rtc", "");
  if (c.timesync_synchronized) box.write("timesync", "");
  if (!c.rtc_fields.empty()) {
    fake_rtc::RtcState rtc;
    rtc.fields = *fake_rtc::parse_fields(c.rtc_fields);
    rtc.since = std::chrono::system_clock::now();
    rtc.no_valid_time = c.rtc_without_valid_time;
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
             "KRONWAVE_ADJTIME=$ROOT/adjtime", "KRONWAVE_SYSTEMD_ROOT=$ROOT/systemd",
             "KRONWAVE_TIMESYNC=$ROOT/timesync"};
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

// Stand-ins for the system's own tools, which act on the sandbox's files:
// timedatectl on the adjtime file and the zone of the next run ($ROOT/tz),
// systemctl on the enablement links under KRONWAVE_SYSTEMD_ROOT.
const std::string FAKE_TIMEDATECTL = R"(#!/bin/sh
case "$1 $2" in
  "set-local-rtc 1") printf '0.0 0 0.0\n0\nLOCAL\n' >"$KRONWAVE_ADJTIME" ;;
  set-timezone\ ?*) printf '%s\n' "$2" >"$HOME/tz" ;;
  *) exit 1 ;;
esac
)";
const std::string FAKE_SYSTEMCTL = R"(#!/bin/sh
[ "$1" = enable ] || exit 1
shift
for unit; do
  case $unit in *.timer) target=timers.target ;; *) target=sysinit.target ;; esac
  wants=$KRONWAVE_SYSTEMD_ROOT/etc/systemd/system/$target.wants
  mkdir -p "$wants" && ln -sf "/usr/lib/systemd/system/$unit" "$wants/$unit" || exit 1
done
)";

// What the view tells the user to run, and where a ZONE is to be named,
// the zone the case's user lives in.
constexpr std::string_view RUN_FIX = ": run ";
constexpr std::string_view ZONE_WORD = " ZONE, ";

std::string fix_command(const std::string& line) {
  std::string command = line.substr(line.rfind(RUN_FIX) + RUN_FIX.size());
  std::size_t zone = command.find(ZONE_WORD);
  if (zone != std::string::npos) command = command.substr(0, zone) + " " + AMSTERDAM;
  return command;
}

// Each point whose fix is a command: the command, run as the view gives it
// on the sandbox, works, and the next view no longer names the point.
TEST_P(StatusView, EachFixMendsItsPoint) {
  const StatusCase& c = GetParam();
  for (const std::string& line : c.lines) {
    if (line.find(RUN_FIX) == std::string::npos) continue;
    e2e::Sandbox box;
    lay_out(box, c);
    box.write("bin/timedatectl", FAKE_TIMEDATECTL, true);
    box.write("bin/systemctl", FAKE_SYSTEMCTL, true);
    std::string point = box.expand(line.substr(0, line.rfind(RUN_FIX)));
    e2e::Case view = run_of(c);
    std::vector<std::string> shown = lines_of(box.run(view).stdout_text);
    auto advice = std::find_if(shown.begin(), shown.end(), [&point](const std::string& each) {
      return each.starts_with(point + std::string(RUN_FIX));
    });
    ASSERT_NE(advice, shown.end()) << point;

    // The command as the view shows it.
    e2e::Case fix = view;
    std::string command = fix_command(*advice);
    fix.args.back() = "/bin/sh";
    fix.args.insert(fix.args.end(), {"-c", command});
    e2e::RunResult mended = box.run(fix);
    EXPECT_EQ(WEXITSTATUS(mended.wait_status), 0) << command << "\n"
                                                  << mended.stdout_text << mended.stderr_text;

    if (std::optional<std::string> zone = box.read("tz")) {
      std::erase(*zone, '\n');
      std::erase_if(view.env, [](const std::string& e) { return e.starts_with("TZ="); });
      view.env.push_back("TZ=" + *zone);
    }
    std::string after = box.run(view).stdout_text;
    EXPECT_EQ(after.find(point + std::string(RUN_FIX)), std::string::npos)
        << "after " << command << ":\n"
        << after;
  }
}

// A fix names the configuration directory as the shell reads it back, so
// that it works for a name with blanks and quotes too.
TEST(StatusFix, QuotesANameThatTheShellWouldSplit) {
  StatusCase c = status_cases().at(1);  // GuardOff
  e2e::Sandbox box;
  lay_out(box, c);
  std::filesystem::create_directory_symlink(box.path("cfg"), box.path("my cfg's"));
  e2e::Case view = run_of(c);
  view.env.push_back("KRONWAVE=$ROOT/my cfg's/");
  std::string shown = box.run(view).stdout_text;
  std::string fix = box.expand("run KRONWAVE='$ROOT/my cfg'\\''s/' wavewarden ON");
  ASSERT_NE(shown.find(": " + fix + "\n"), std::string::npos) << shown;

  e2e::Case mend = view;
  mend.args.back() = "/bin/sh";
  mend.args.insert(mend.args.end(), {"-c", fix.substr(std::string_view("run ").size())});
  EXPECT_EQ(WEXITSTATUS(box.run(mend).wait_status), 0);
  EXPECT_EQ(box.run(view).stdout_text.find(fix), std::string::npos);
}

// --json says what the view says, as one object on one line, with the same
// exit status; the texts of files and paths are escaped as JSON strings.
TEST(StatusJson, SaysTheViewAsOneObject) {
  StatusCase c = status_cases().at(1);  // GuardOff
  e2e::Sandbox box;
  lay_out(box, c);
  e2e::Case run = run_of(c);
  run.args.push_back("--json");
  e2e::RunResult result = box.run(run);
  EXPECT_EQ(WEXITSTATUS(result.wait_status), 1);
  const std::string& json = result.stdout_text;
  EXPECT_TRUE(
      json.starts_with("{\"version\":\"1.31\",\"clock\":\"the RTC /dev/rtc or /dev/rtc0 "
                       "(KRONWAVE_CLOCK=rtc in the environment)\","))
      << json;
  EXPECT_NE(json.find(",\"line_2_guard\":\"OFF, the guard makes no change\","), std::string::npos)
      << json;
  EXPECT_TRUE(json.ends_with(box.expand(
      ",\"wrong\":[{\"point\":\"line 2 is OFF: no summer or winter change will ever be "
      "made\",\"fix\":\"run KRONWAVE=$ROOT/cfg/ wavewarden ON\"}],\"status\":\"wrong\"}\n")))
      << json;
  EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 1);

  c = status_cases().front();  // AllAgree
  lay_out(box, c);
  run = run_of(c);
  run.args.push_back("--json");
  result = box.run(run);
  EXPECT_EQ(WEXITSTATUS(result.wait_status), 0);
  EXPECT_TRUE(result.stdout_text.ends_with(",\"wrong\":[],\"status\":\"agrees\"}\n"))
      << result.stdout_text;
}

// A point and its fix stay apart in the JSON form, also where the fix's own
// text holds ": ".
TEST(StatusJson, KeepsAFixWholeThatHoldsAColon) {
  std::vector<StatusCase> cases = status_cases();
  auto kernel_writes = std::find_if(cases.begin(), cases.end(), [](const StatusCase& c) {
    return c.name == "KernelWritesUtcWhereWinterIsUtc";
  });
  ASSERT_NE(kernel_writes, cases.end());
  e2e::Sandbox box;
  lay_out(box, *kernel_writes);
  e2e::Case run = run_of(*kernel_writes);
  run.args.push_back("--json");
  std::string json = box.run(run).stdout_text;
  EXPECT_NE(json.find("never marks the RTC local\",\"fix\":\"systemctl restart "
                      "systemd-timesyncd has the NTP client leave the RTC alone (chrony: remove "
                      "rtcsync from /etc/chrony/chrony.conf)\"}"),
            std::string::npos)
      << json;
}

TEST(StatusJson, EscapesQuotesControlCharactersAndStrayBytes) {
  // A configuration directory whose name holds a quote, a backslash, a tab,
  // a byte of no UTF-8 sequence and a UTF-8 letter (the programs read the
  // backslash as a separator; the clock's line shows the name as it is).
  const std::string odd_dir = "c\"\\\t\xe9\xc3\xa9";
  e2e::Sandbox box;
  std::filesystem::create_directory(box.path(odd_dir));
  box.write("system-clock", JULY_NOON_UTC + "\n");
  e2e::Case run;
  run.args = {"kronwave-status", "--json"};
  run.env = {"KRONWAVE=$ROOT/" + odd_dir + "/", "KRONWAVE_SYSTEMD_ROOT=$ROOT/systemd"};
  run.env_unset = {"KRONWAVE_CLOCK"};
  std::string json = box.run(run).stdout_text;
  EXPECT_NE(json.find(box.expand("\"clock\":\"the system clock (the default: no KRONWAVE_CLOCK in "
                                 "the environment or $ROOT/c\\\"\\\\\\u0009\\u00e9\xc3\xa9/"
                                 "wavewarden.env)\",")),
            std::string::npos)
      << json;
}

// Line 12 is judged against a zone's winter offset: its lower one, also where the tz database
// counts summer time as the standard (Dublin) or keeps half hours.
TEST(WinterOffset, IsTheLowerOffsetOfTheYear) {
  struct Case {
    const char* zone;
    long seconds_east;
  } cases[] = {
      {"Europe/Amsterdam", 3600},   {"Europe/Dublin", 0},        {"Asia/Kolkata", 19800},
      {"America/St_Johns", -12600}, {"Australia/Sydney", 36000}, {"Etc/UTC", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maker::winter_offset_seconds(c.zone, 2026), c.seconds_east) << c.zone;
  }
}

// The command a wrong point advises mends the state: run as the user would
// (under the fake RTC, the sandbox's files named), the view agrees after it.
TEST(StatusAdvice, EveryAdvisedCommandMendsItsState) {
  for (const StatusCase& c : status_cases()) {
    if (c.mend.empty()) continue;
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    lay_out(box, c);
    std::string before = box.run(run_of(c)).stdout_text;
    EXPECT_NE(before.find(" " + box.expand(c.mend) + " "), std::string::npos) << before;
    e2e::Case mend = run_of(c);
    mend.args = {"fake_rtc", "$ROOT/rtc", "--", "/bin/sh", "-c", c.mend};
    e2e::RunResult mended = box.run(mend);
    EXPECT_EQ(WEXITSTATUS(mended.wait_status), 0) << mended.stdout_text << mended.stderr_text;
    std::string utc = box.read("system-clock").value_or("");
    EXPECT_EQ(utc.substr(0, utc.find('\n')), c.utc_after.empty() ? c.utc : c.utc_after);
    e2e::RunResult after = box.run(run_of(c));
    EXPECT_EQ(WEXITSTATUS(after.wait_status), 0) << before << "after " << c.mend << ":\n"
                                                 << after.stdout_text;
  }
}

// The event check is the maker's own: the view shows what kronwave-krw
// --check says of the same file.
TEST(StatusEventCheck, SaysWhatTheMakersCheckSays) {
  for (const StatusCase& c : status_cases()) {
    e2e::Sandbox box;
    lay_out(box, c);
    std::string shown = box.run(run_of(c)).stdout_text;
    if (shown.find("Event check: not made") != std::string::npos) continue;
    // The RTC clock's view checks against the machine's zone.
    if (c.zone != AMSTERDAM && c.choice != Choice::nowhere) continue;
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
// line on standard error. A wavewarden.env that the programs refuse ends
// them with the same line.
TEST(StatusCannotBeShown, SaysWhyOnStandardError) {
  constexpr std::size_t ENVIRONMENT_FILE_BOUND = 64 * 1024;
  struct Unreadable {
    std::string name;
    std::string system_clock;  // the system clock file's text
    bool environment_file_is_a_directory;
    std::string environment_file;  // its text, where not empty
    std::string err;               // without the program's name
    bool programs_refuse_too;
  };
  const std::string choice_refused =
      " names no clock: choose system, rtc, rtc: and the RTC's "
      "absolute path, or a clock file's absolute path or one "
      "starting ./\n";
  const std::vector<Unreadable> cases = {
      {"system clock", "soon\n", false, "",
       "the system clock file $ROOT/system-clock cannot be understood: its first "
       "line must be \"YYYY-MM-DD HH:MM:SS[.hh]\", \"+N\" or \"-N\"\n",
       false},
      {"wavewarden.env", JULY_NOON_UTC + "\n", true, "",
       "cannot open $ROOT/cfg/wavewarden.env: not a regular file\n", true},
      // systemd reads it all; a choice past the bound would be read by one
      // side only.
      {"wavewarden.env past its bound", JULY_NOON_UTC + "\n", false,
       std::string(ENVIRONMENT_FILE_BOUND, '#') + "\nKRONWAVE_CLOCK=rtc\n",
       "$ROOT/cfg/wavewarden.env is refused: longer than 64 KiB\n", true},
      {"a typo in the choice", JULY_NOON_UTC + "\n", false, "KRONWAVE_CLOCK=RTC\n",
       "KRONWAVE_CLOCK=RTC in $ROOT/cfg/wavewarden.env" + choice_refused, true},
  };
  for (const Unreadable& c : cases) {
    e2e::Sandbox box;
    box.write("system-clock", c.system_clock);
    if (c.environment_file_is_a_directory) {
      std::filesystem::create_directory(box.path("cfg/wavewarden.env"));
    }
    if (!c.environment_file.empty()) box.write("cfg/wavewarden.env", c.environment_file);
    e2e::Case run;
    run.args = {"kronwave-status"};
    run.env = {"KRONWAVE_SYSTEM_CLOCK=$ROOT/system-clock", "KRONWAVE_ADJTIME=$ROOT/adjtime"};
    run.env_unset = {"KRONWAVE_CLOCK"};
    e2e::RunResult result = box.run(run);
    EXPECT_EQ(WEXITSTATUS(result.wait_status), 1) << c.name;
    EXPECT_EQ(result.stdout_text, "") << c.name;
    EXPECT_EQ(result.stderr_text, box.expand("kronwave-status: " + c.err)) << c.name;
    if (!c.programs_refuse_too) continue;
    for (const char* program : {"kronwave", "wavewarden"}) {
      run.args = {program, "-A"};
      if (std::string(program) == "kronwave") run.args = {program, "/H", "15"};
      result = box.run(run);
      EXPECT_EQ(WEXITSTATUS(result.wait_status), 1) << c.name << ", " << program;
      EXPECT_EQ(result.stdout_text, "") << c.name << ", " << program;
      EXPECT_EQ(result.stderr_text, box.expand(std::string(program) + ": " + c.err))
          << c.name << ", " << program;
    }
    EXPECT_EQ(box.read("system-clock").value_or(""), c.system_clock) << c.name;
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
