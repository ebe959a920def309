// kronwave-krw against zdump of the same system, its refusals, --check,
// --output and --through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/sandbox.h"
#include "tests/maker/run_maker.h"
#include "wavewarden/year_rule.h"

namespace kw::maker_test {
namespace {

// One line of `zdump -v`: the local time it shows and the offset then.
struct ZdumpLine {
  // Zeroed because the parser fills in the date and time fields alone; timegm later works from
  // those and ignores the weekday and the day of the year.
  std::tm local{};
  long gmtoff = 0;
};

// A change of the offset as zdump shows it: the local clock just before it.
struct ZdumpChange {
  // The reading the old offset gives at the very moment of the change. In Amsterdam on 28 March
  // 2027 that is 02:00:00 with a step of 3600, though the clock then shows 03:00:00.
  std::tm before{};
  long step = 0;  // seconds, positive forward
};

// The lines of the UTC years around `year`, so that a change near the local
// year's ends is among them.
std::vector<ZdumpLine> zdump_lines(const std::string& zone, int year) {
  // The two years after -c are cut-offs near the start of each, the upper one excluded. For 2027
  // the option is "-c 2026,2029", which leaves a whole year of margin on both sides. Complaints on
  // standard error are dropped, so a failing zdump shows up as an empty result.
  std::string command = "zdump -v -c " + std::to_string(year - 1) + "," + std::to_string(year + 2) +
                        " " + zone + " 2>/dev/null";
  // The deleter closes the pipe on every way out. If popen fails the pointer is null, the loop
  // below does not run and no deleter is called; the caller gets an empty vector.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<ZdumpLine> lines;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) {
    std::string line = buffer;
    // A line looks like "ZONE  Sun Mar 28 00:59:59 2027 UT = Sun Mar 28 01:59:59 2027 CET isdst=0
    // gmtoff=3600". The text after " = " is local time, the text before it UT. Lines without both
    // marks, such as those for times that zdump cannot convert, are passed over.
    std::size_t local_at = line.find(" = ");
    std::size_t gmtoff_at = line.find("gmtoff=");
    if (local_at == std::string::npos || gmtoff_at == std::string::npos) continue;
    ZdumpLine parsed;
    char month[4] = {};
    // The 3 skips " = " itself. The weekday is read by %*s, which stores nothing and is not
    // counted, so a full match returns 6: month, day, hour, minute, second and year.
    if (std::sscanf(line.c_str() + local_at + 3, "%*s %3s %d %d:%d:%d %d", month,
                    &parsed.local.tm_mday, &parsed.local.tm_hour, &parsed.local.tm_min,
                    &parsed.local.tm_sec, &parsed.local.tm_year) != 6) {
      continue;
    }
    // Each name takes three characters, so the position divided by three is the month from 0:
    // "Mar" is found at 6 and gives 2, as tm_mon wants it.
    parsed.local.tm_mon =
        static_cast<int>(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(month) / 3);
    parsed.local.tm_year -= 1900;
    // The 7 is the length of "gmtoff=". The value is in seconds east of UTC and may carry a minus
    // sign, as -18000 for New York in winter.
    parsed.gmtoff = std::stol(line.substr(gmtoff_at + 7));
    lines.push_back(parsed);
  }
  return lines;
}

// The day and hour of a change as a year line holds it: the clock before
// the change, except that summer time ending at midnight ends at hour 24 of
// the day before (and so in the year of that day).
struct LineChange {
  // The year takes no part in the choice of hour but decides which year line the change belongs
  // to. Months count from 1 here, unlike in std::tm, and the hour runs from 0 to 24.
  int year;
  int month;
  int day;
  int hour;
};

constexpr int SECONDS_PER_DAY = 24 * 60 * 60;
constexpr int HOURS_PER_DAY = 24;

// Cairo's change of 2024 comes when the clock reaches 1 November 00:00 with a step of -3600, and
// becomes 31 October, hour 24. A forward step at 00:00 fails the first test and keeps its own day
// with hour 0.
LineChange line_change(const ZdumpChange& change) {
  std::tm before = change.before;
  int hour = before.tm_hour;
  if (change.step < 0 && hour == 0) {
    // timegm and gmtime_r take the fields as UTC, so the subtraction is exactly one calendar day
    // whatever zone the test host is in. Going through time_t also carries over month and year
    // ends: 1 January 2010 becomes 31 December 2009.
    std::time_t day_before = timegm(&before) - SECONDS_PER_DAY;
    gmtime_r(&day_before, &before);
    hour = HOURS_PER_DAY;
  }
  return {before.tm_year + 1900, before.tm_mon + 1, before.tm_mday, hour};
}

// The changes that a year line of `year` holds.
std::vector<ZdumpChange> zdump_changes(const std::string& zone, int year) {
  // zdump prints a change as two neighbouring lines, the last second under the old offset and the
  // first under the new one. Comparing each line with the one before it therefore finds the
  // changes in order of time.
  std::vector<ZdumpLine> lines = zdump_lines(zone, year);
  std::vector<ZdumpChange> changes;
  // Starting at 1 gives every line a predecessor, and makes an empty or one-line list yield no
  // changes.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Equal offsets are the stretch between two changes, or a transition that alters just the
    // zone's abbreviation or its summer time flag; the clock does not move there.
    if (lines[i].gmtoff == lines[i - 1].gmtoff) continue;
    std::tm before = lines[i - 1].local;  // one second before the change
    // The line shows 01:59:59, so one second more gives 02:00:00, the full hour that a year line
    // states. timegm and gmtime_r carry the second over into the next day or year where needed.
    std::time_t t = timegm(&before) + 1;
    gmtime_r(&t, &before);
    ZdumpChange change{before, lines[i].gmtoff - lines[i - 1].gmtoff};
    // The year is compared after line_change has moved a midnight ending to the day before.
    // Dhaka's change at 2010-01-01 00:00 thus counts for 2009; comparing the raw clock year would
    // lose it.
    if (line_change(change).year == year) changes.push_back(change);
  }
  return changes;
}

// Pads with a zero to two digits, so 3 gives "03". A longer number is not cut, and the buffer has
// room for any int.
std::string two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The year line that zdump's changes give, as the guard's layout puts it.
std::string zdump_year_line(int year, const LineChange& spring, const LineChange& autumn) {
  // Amsterdam 2027 gives "2027  03    28    10     31   02 03". The runs of blanks differ in
  // length on purpose: they put the numbers under the heading "YEAR  SM    SD    AM     AD   SH
  // AH", and the whole line is compared as text.
  return std::to_string(year) + "  " + two(spring.month) + "    " + two(spring.day) + "    " +
         two(autumn.month) + "     " + two(autumn.day) + "   " + two(spring.hour) + " " +
         two(autumn.hour);
}

// Splits at CR LF and drops the pair from the lines. A lone LF stays inside its line, so a wrong
// line end makes the later comparison fail, and text left after the last pair fails the
// expectation at the end. Empty text gives no lines.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The search result is assigned in the condition, so start ends up just past the last CR LF,
  // which is what the check after the loop relies on.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

struct ZoneYear {
  const char* zone;
  int year;
};

// GoogleTest finds this overload through the namespace of the parameter's type and uses it in
// failure messages; without it the struct would be shown as raw bytes.
void PrintTo(const ZoneYear& z, std::ostream* out) {
  *out << z.zone << " " << z.year;
}

class MakerAgainstZdump : public testing::TestWithParam<ZoneYear> {};

// Zones whose year zdump shows as one whole-hour change each way: the made
// file holds exactly those changes, and the guard's own reader of year lines
// finds them at their places.
TEST_P(MakerAgainstZdump, WritesTheChangesZdumpShows) {
  const ZoneYear& z = GetParam();
  std::vector<ZdumpChange> changes = zdump_changes(z.zone, z.year);
  // The fatal form is needed here and in the next two checks, since the code after them indexes
  // both changes.
  ASSERT_EQ(changes.size(), 2u) << "zdump shows no two changes; is tzdata installed?";
  // A sum of zero means that the two steps go opposite ways by the same amount, so testing the
  // size of the first one also settles the second.
  ASSERT_EQ(changes[0].step + changes[1].step, 0);
  ASSERT_EQ(std::labs(changes[0].step), 3600);
  // The sign of the step decides, not the order in the year. Sydney's first change of 2027 is the
  // step back in April, so there changes[0] is the autumn one and the spring month is the later of
  // the two.
  LineChange spring = line_change(changes[0].step > 0 ? changes[0] : changes[1]);
  LineChange autumn = line_change(changes[0].step > 0 ? changes[1] : changes[0]);

  e2e::Sandbox sandbox;
  MakerRun run = run_maker(sandbox, {z.zone, std::to_string(z.year)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines = crlf_lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "; Kronwave.krw for " + std::string(z.zone) + " " + std::to_string(z.year) +
                          " from the tz database");
  EXPECT_EQ(lines[1], "YEAR  SM    SD    AM     AD   SH AH");
  EXPECT_EQ(lines[2], zdump_year_line(z.year, spring, autumn));

  // Both sides of the comparison above use the layout written in this test. Reading the line with
  // YearRule ties that layout to the columns the guard really takes its fields from.
  guard::YearRule rule = guard::YearRule::from_year_line(lines[2]);
  EXPECT_EQ(rule.spring_month, two(spring.month));
  EXPECT_EQ(rule.spring_day, two(spring.day));
  EXPECT_EQ(rule.autumn_month, two(autumn.month));
  EXPECT_EQ(rule.autumn_day, two(autumn.day));
  EXPECT_EQ(rule.spring_hour, two(spring.hour));
  EXPECT_EQ(rule.autumn_hour, two(autumn.hour));
}

// Several years stand on both sides of a change of the rules: summer time in Amsterdam ended in
// September 1995 but in October 1996, and New York moved both dates in 2007. The year 2037 is the
// last one the maker accepts, as the refusal of 2040 further down shows.
INSTANTIATE_TEST_SUITE_P(
    Zones, MakerAgainstZdump,
    testing::Values(ZoneYear{"Europe/Amsterdam", 1995}, ZoneYear{"Europe/Amsterdam", 1996},
                    ZoneYear{"Europe/Amsterdam", 2026}, ZoneYear{"Europe/Amsterdam", 2027},
                    ZoneYear{"Europe/Amsterdam", 2037}, ZoneYear{"America/New_York", 1990},
                    ZoneYear{"America/New_York", 2006}, ZoneYear{"America/New_York", 2007},
                    ZoneYear{"America/New_York", 2027}, ZoneYear{"Europe/London", 1995},
                    ZoneYear{"Europe/London", 2027}, ZoneYear{"Australia/Sydney", 2008},
                    ZoneYear{"Australia/Sydney", 2027}, ZoneYear{"Pacific/Auckland", 2007},
                    ZoneYear{"Pacific/Auckland", 2027}, ZoneYear{"Pacific/Auckland", 2030},
                    // Winter time kept as summer time's negative in the zone
                    // files: the higher offset is still the clock's summer.
                    ZoneYear{"Europe/Dublin", 2027}, ZoneYear{"Africa/Casablanca", 2027},
                    // Summer time ending at midnight, written as hour 24 of
                    // the day before (Cairo 2024 on 31 October, Dhaka 2009
                    // on 31 December); summer time beginning at midnight, as
                    // hour 00.
                    ZoneYear{"America/Santiago", 2024}, ZoneYear{"America/Santiago", 2027},
                    ZoneYear{"Asia/Beirut", 2024}, ZoneYear{"Asia/Beirut", 2027},
                    ZoneYear{"America/Nuuk", 2024}, ZoneYear{"America/Nuuk", 2037},
                    ZoneYear{"Africa/Cairo", 2024}, ZoneYear{"Africa/Cairo", 2027},
                    ZoneYear{"America/Asuncion", 2010}, ZoneYear{"Asia/Dhaka", 2009}),
    [](const testing::TestParamInfo<ZoneYear>& param_info) {
      // GoogleTest allows letters, digits and underscores in a test name and wants each name once.
      // "Europe/Amsterdam" with 1995 becomes Europe_Amsterdam_1995; the year keeps rows of the
      // same zone apart.
      std::string name =
          std::string(param_info.param.zone) + "_" + std::to_string(param_info.param.year);
      for (char& c : name) {
        // std::isalnum is undefined for negative values, which a plain char can hold, hence the
        // cast.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// What zdump shows for the refused years, so that each refusal is checked
// against the system's own view of the zone.
enum class ZdumpShows { no_change, half_hour, one_change };

struct RefusedYear {
  const char* zone;
  int year;
  ZdumpShows shows;
  const char* reason;  // the stderr line after "kronwave-krw: "
};

void PrintTo(const RefusedYear& r, std::ostream* out) {
  *out << r.zone << " " << r.year;
}

class RefusedZoneYears : public testing::TestWithParam<RefusedYear> {};

// The system's view of the zone is checked before the maker runs. If the installed tz data differ
// from what a row assumes, the failure points to the data and not just to an unexpected message.
TEST_P(RefusedZoneYears, RefuseWithOneLineAndStatus1) {
  const RefusedYear& r = GetParam();
  std::vector<ZdumpChange> changes = zdump_changes(r.zone, r.year);
  switch (r.shows) {
    case ZdumpShows::no_change:
      EXPECT_TRUE(changes.empty());
      break;
    case ZdumpShows::half_hour:
      // Must be fatal, because the next line reads the first change.
      ASSERT_FALSE(changes.empty());
      EXPECT_EQ(std::labs(changes[0].step), 1800);
      break;
    case ZdumpShows::one_change:
      EXPECT_EQ(changes.size(), 1u);
      break;
  }
  e2e::Sandbox sandbox;
  MakerRun run = run_maker(sandbox, {r.zone, std::to_string(r.year)});
  EXPECT_EQ(run.status, 1);
  // A refusal leaves standard output empty, so a caller who redirects it does not get part of an
  // event file.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("kronwave-krw: ") + r.reason + "\n");
}

// The half-hour rows expect the first change of the year in the message, the step back in March or
// April. Sao Paulo ended its summer time in February 2019 and did not begin another, hence forward
// 0 and back 1.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedZoneYears,
    testing::Values(
        RefusedYear{"Asia/Tokyo", 2027, ZdumpShows::no_change,
                    "Asia/Tokyo has no summer time in 2027"},
        RefusedYear{"Etc/UTC", 2027, ZdumpShows::no_change, "Etc/UTC has no summer time in 2027"},
        RefusedYear{"Australia/Lord_Howe", 2027, ZdumpShows::half_hour,
                    "Australia/Lord_Howe moves its clock by -0:30 at 2027-04-04 02:00; the guard "
                    "steps one whole hour"},
        RefusedYear{"Australia/Lord_Howe", 1995, ZdumpShows::half_hour,
                    "Australia/Lord_Howe moves its clock by -0:30 at 1995-03-05 02:00; the guard "
                    "steps one whole hour"},
        RefusedYear{"America/Sao_Paulo", 2019, ZdumpShows::one_change,
                    "America/Sao_Paulo changes its clock forward 0 and back 1 times in 2019; an "
                    "event file holds one each way"}));

// The status tells two kinds of failure apart: 1 when the tz database cannot give the year asked
// for, 2 for a wrong command line or a file that cannot be read or written.
struct BadCall {
  std::vector<std::string> args;
  int status;
  const char* reason;
};

// Quotes around the arguments keep an empty one, or one with blanks, visible in a failure message.
// A call without arguments prints nothing.
void PrintTo(const BadCall& call, std::ostream* out) {
  for (const std::string& arg : call.args) *out << "'" << arg << "' ";
}

class BadCalls : public testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, EndWithOneLineOnStandardError) {
  e2e::Sandbox sandbox;
  MakerRun run = run_maker(sandbox, GetParam().args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("kronwave-krw: ") + GetParam().reason + "\n");
}

// The years probe two separate limits. 2040 lies within 1980 to 2099 but past the listed changes,
// so it ends with 1; 1979 and 2100 lie just outside the range and end with 2. In "-Vx" the version
// must not be printed although -V comes first, as BadCalls expects standard output to be empty.
INSTANTIATE_TEST_SUITE_P(
    Usage, BadCalls,
    testing::Values(
        BadCall{{"Nowhere/Atlantis", "2027"}, 1, "unknown time zone 'Nowhere/Atlantis'"},
        BadCall{{"../../etc/passwd", "2027"}, 1, "unknown time zone '../../etc/passwd'"},
        BadCall{{"Europe/Amsterdam", "2040"},
                1,
                "the tz database as read lists the changes of Europe/Amsterdam up to 2037 only"},
        BadCall{{}, 2, "no time zone given (see kronwave-krw --help)"},
        BadCall{{"Europe/Amsterdam", "1979"},
                2,
                "bad year '1979': give a year from 1980 to 2099 (see kronwave-krw --help)"},
        BadCall{{"Europe/Amsterdam", "2100"},
                2,
                "bad year '2100': give a year from 1980 to 2099 (see kronwave-krw --help)"},
        BadCall{{"Europe/Amsterdam", "27"},
                2,
                "bad year '27': give a year from 1980 to 2099 (see kronwave-krw --help)"},
        BadCall{{"Europe/Amsterdam", "2027", "2028"},
                2,
                "too many arguments (see kronwave-krw --help)"},
        BadCall{{"--frobnicate", "Europe/Amsterdam"},
                2,
                "unknown option '--frobnicate' (see kronwave-krw --help)"},
        BadCall{{"-Vx", "Europe/Amsterdam"}, 2, "unknown option '-x' (see kronwave-krw --help)"},
        BadCall{{"--help=yes"}, 2, "option '--help' takes no argument (see kronwave-krw --help)"},
        BadCall{{"Europe/Amsterdam", "--through"},
                2,
                "option '--through' needs an argument (see kronwave-krw --help)"},
        BadCall{{"--through", "20x0", "Europe/Amsterdam"},
                2,
                "bad year '20x0': give a year from 1980 to 2099 (see kronwave-krw --help)"},
        BadCall{{"Europe/Amsterdam", "--check"},
                2,
                "option '--check' needs an argument (see kronwave-krw --help)"},
        BadCall{{"--directory", "x", "Europe/Amsterdam", "2027"},
                2,
                "--directory needs --through (see kronwave-krw --help)"},
        BadCall{{"-o", "a", "--check", "b", "Europe/Amsterdam", "2027"},
                2,
                "--output, --through and --check exclude each other (see kronwave-krw --help)"},
        BadCall{{"--through", "2026", "Europe/Amsterdam", "2027"},
                2,
                "--through 2026 is before the year (see kronwave-krw --help)"},
        BadCall{{"--check", "missing.krw", "Europe/Amsterdam", "2027"},
                2,
                "cannot read missing.krw: No such file or directory"},
        BadCall{
            {"--check", ".", "Europe/Amsterdam", "2027"}, 2, "cannot read .: not a regular file"},
        BadCall{{"-o", "no/such/dir/Kronwave.krw", "Europe/Amsterdam", "2027"},
                2,
                "cannot write no/such/dir/Kronwave.krw: No such file or directory"}));

TEST(MakerCommandLine, HelpAndVersionGoToStandardOutput) {
  e2e::Sandbox sandbox;
  MakerRun help = run_maker(sandbox, {"--help"});
  EXPECT_EQ(help.status, 0);
  // Just the first line of the help is fixed here, so the option texts can change freely; the
  // version below is compared whole and must be updated with the program's.
  EXPECT_TRUE(help.out.starts_with("Usage: kronwave-krw [OPTION]... ZONE [YEAR]\n")) << help.out;
  EXPECT_EQ(help.err, "");
  MakerRun version = run_maker(sandbox, {"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kronwave-krw 1.31\n");
}

// The default year is the year of the clock that the guard reads.
TEST(MakerCommandLine, ADefaultYearIsTheClocksYear) {
  e2e::Sandbox sandbox;
  // One minute before the year ends, so taking the time for UTC and adding Amsterdam's hour would
  // give 2031 and another event file.
  sandbox.write("clock", "2030-12-31 23:59:00\n");
  MakerRun run = run_maker(sandbox, {"Europe/Amsterdam"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, run_maker(sandbox, {"Europe/Amsterdam", "2030"}).out);

  // An unreadable clock must end the run with status 2; falling back on some other clock would
  // make a file for a year nobody asked for.
  sandbox.write("clock", "not a clock\n");
  MakerRun broken = run_maker(sandbox, {"Europe/Amsterdam"});
  EXPECT_EQ(broken.status, 2);
  EXPECT_TRUE(broken.err.starts_with("kronwave-krw: cannot read the clock: ")) << broken.err;
}

// A clock's year outside the years an event file is made for is refused as
// the same year given on the command line is.
TEST(MakerCommandLine, AClockYearOutsideTheRangeIsRefused) {
  e2e::Sandbox sandbox;
  for (const char* year : {"1977", "2100"}) {
    sandbox.write("clock", std::string(year) + "-06-01 12:00:00\n");
    // With -o the test can also see that the refusal comes before the output file is made: reading
    // it back must find nothing.
    MakerRun run = run_maker(sandbox, {"-o", "Kronwave.krw", "Europe/Amsterdam"});
    EXPECT_EQ(run.status, 2) << year;
    EXPECT_EQ(run.err, std::string("kronwave-krw: bad year ") + year +
                           " of the clock: give a year from 1980 to 2099 (see kronwave-krw "
                           "--help)\n");
    EXPECT_FALSE(sandbox.read("cwd/Kronwave.krw")) << year;
  }
}

TEST(MakerCommandLine, ATzdirOtherThanTheSystemsIsRefused) {
  e2e::Sandbox sandbox;
  // The sandbox's root takes the place of $ROOT, as the expected message shows. The maker must
  // refuse this setting openly, for ignoring it would give the changes of a database the user did
  // not choose.
  MakerRun run = run_maker(sandbox, {"Europe/Amsterdam", "2027"}, {"TZDIR=$ROOT/cwd"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kronwave-krw: TZDIR names " + sandbox.root() +
                         "/cwd, but the tz database is read from /usr/share/zoneinfo\n");
  // The trailing slash makes the text differ from the path in the message while naming the same
  // directory, which must be accepted.
  MakerRun same = run_maker(sandbox, {"Europe/Amsterdam", "2027"}, {"TZDIR=/usr/share/zoneinfo/"});
  EXPECT_EQ(same.status, 0) << same.err;
}

constexpr unsigned KEPT_MODE = 0604;  // no umask gives this to a new file
constexpr uid_t ANOTHER_USER = 65534;

// The mask drops the file type and keeps the set-user-ID, set-group-ID and sticky bits, so a stray
// one fails the comparison too. stat follows a symbolic link. After a failed stat the zeroed
// struct gives 0, with the failure already recorded.
unsigned permission_bits(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Directory order is unspecified, so the names are sorted for comparison with fixed lists. Names
// with a leading dot are included, which is how a leftover temporary file would be noticed.
std::vector<std::string> directory_entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MakerOutput, OutputReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  e2e::Sandbox sandbox;
  sandbox.write("cwd/Kronwave.krw", "an old and much longer event file text\r\n");
  MakerRun made = run_maker(sandbox, {"-o", "Kronwave.krw", "Europe/Amsterdam", "2027"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "");
  MakerRun printed = run_maker(sandbox, {"Europe/Amsterdam", "2027"});
  EXPECT_EQ(sandbox.read("cwd/Kronwave.krw"), printed.out);
  EXPECT_EQ(directory_entries(sandbox.path("cwd")), std::vector<std::string>{"Kronwave.krw"});
}

TEST(MakerOutput, ANewFileGrantsOthersReadingAtMostUnderAnyUmask) {
  e2e::Sandbox sandbox;
  // A child process inherits the umask, so it is set just around the run. It is put back before
  // the first ASSERT, which would otherwise return early and leave the mask to later tests. With
  // mask 0 nothing is taken away, so 0644 is the maker's own limit.
  mode_t old_mask = ::umask(0);
  MakerRun made = run_maker(sandbox, {"-o", "Kronwave.krw", "Europe/Amsterdam", "2027"});
  ::umask(old_mask);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(permission_bits(sandbox.path("cwd/Kronwave.krw")), 0644u);
}

TEST(MakerOutput, ThroughWritesOneFilePerYear) {
  e2e::Sandbox sandbox;
  // The directory exists beforehand here; creating a missing one has its own test.
  std::filesystem::create_directory(sandbox.path("cwd/krw"));
  MakerRun run =
      run_maker(sandbox, {"--through", "2029", "--directory", "krw", "America/New_York", "2026"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(directory_entries(sandbox.path("cwd/krw")),
            (std::vector<std::string>{"Kronwave-2026.krw", "Kronwave-2027.krw", "Kronwave-2028.krw",
                                      "Kronwave-2029.krw"}));
  // Both end years are included. Comparing with the output of single runs shows that a series
  // writes the same text as a run for that year alone.
  for (int year = 2026; year <= 2029; ++year) {
    MakerRun single = run_maker(sandbox, {"America/New_York", std::to_string(year)});
    EXPECT_EQ(sandbox.read("cwd/krw/Kronwave-" + std::to_string(year) + ".krw"), single.out);
  }
}

// --directory makes a missing directory and those above it, as install -d
// does: mode 0755 under any umask; one that exists keeps its mode.
TEST(MakerOutput, ThroughMakesAMissingDirectoryAsInstallDoes) {
  e2e::Sandbox sandbox;
  std::filesystem::create_directory(sandbox.path("cwd/kept"));
  // Differs from the 0755 that new directories get, so a maker that reset the mode of an existing
  // directory would be caught.
  std::filesystem::permissions(sandbox.path("cwd/kept"), std::filesystem::perms(0700));
  // Under this mask a plain mkdir with 0755 would yield 0700. Finding 0755 below means the mode is
  // set regardless of the mask.
  mode_t old_mask = ::umask(077);
  MakerRun run = run_maker(
      sandbox, {"--through", "2028", "--directory", "kept/krw/zone/", "Europe/Amsterdam", "2027"});
  ::umask(old_mask);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(permission_bits(sandbox.path("cwd/kept")), 0700u);
  EXPECT_EQ(permission_bits(sandbox.path("cwd/kept/krw")), 0755u);
  EXPECT_EQ(permission_bits(sandbox.path("cwd/kept/krw/zone")), 0755u);
  EXPECT_EQ(directory_entries(sandbox.path("cwd/kept/krw/zone")),
            (std::vector<std::string>{"Kronwave-2027.krw", "Kronwave-2028.krw"}));
}

TEST(MakerOutput, ThroughRefusesADirectoryNameThatIsAFile) {
  e2e::Sandbox sandbox;
  sandbox.write("cwd/krw", "a file\n");
  MakerRun run = run_maker(
      sandbox, {"--through", "2028", "--directory", "krw/zone", "Europe/Amsterdam", "2027"});
  EXPECT_EQ(run.status, 2);
  // The message names krw, the part of the path that is in the way, and not the whole krw/zone.
  EXPECT_EQ(run.err, "kronwave-krw: cannot make directory krw: not a directory\n");
  EXPECT_EQ(sandbox.read("cwd/krw"), "a file\n");
}

// Tells a file left alone from one replaced by another of the same text: a new file made while the
// old one still exists cannot have the same inode number.
ino_t inode_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// The boot unit's run at every start: -o leaves a file it wrote for the
// zone and the year as it is (the same file, not a new one of the same
// text), and writes anew one of another zone or year, one where the guard
// finds another year's line, and one older than the zone's file in the tz
// database.
TEST(MakerOutput, OutputOfTheZoneAndYearIsLeftAsItIs) {
  // The first three fields describe the run that made the file lying there, the next two how it is
  // altered afterwards, and the last whether the run under test must keep it. That run is the same
  // for all rows: Europe/Amsterdam 2027.
  struct Row {
    const char* name;
    const char* made_for_zone;
    const char* made_for_year;
    const char* year_line_year;  // the year line's year replaced, when set
    bool older_than_zone_file;
    bool left;
  } rows[] = {
      {"the zone's and the year's", "Europe/Amsterdam", "2027", nullptr, false, true},
      {"another year's", "Europe/Amsterdam", "2026", nullptr, false, false},
      {"another zone's", "Europe/Berlin", "2027", nullptr, false, false},
      {"a year line of another year", "Europe/Amsterdam", "2027", "2026", false, false},
      {"older than the zone's file", "Europe/Amsterdam", "2027", nullptr, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    e2e::Sandbox sandbox;
    std::string path = sandbox.path("cwd/Kronwave.krw");
    std::string text = run_maker(sandbox, {row.made_for_zone, row.made_for_year}).out;
    if (row.year_line_year) {
      // The comment line at the top also ends with the year, so the search includes the line feed
      // before it and finds the year line. The replacement starts one past that and covers four
      // digits: the heading still says 2027 while the line says 2026.
      std::size_t at = text.find(std::string("\n") + row.made_for_year);
      text.replace(at + 1, 4, row.year_line_year);
    }
    sandbox.write("cwd/Kronwave.krw", text);
    // Has to come after the write, which would set a fresh modification time. Both times go to the
    // start of 1970, before the zone file's own.
    if (row.older_than_zone_file) {
      struct timespec long_ago[2] = {{0, 0}, {0, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
    }
    ino_t before = inode_of(path);
    MakerRun made = run_maker(sandbox, {"-o", "Kronwave.krw", "Europe/Amsterdam", "2027"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(inode_of(path) == before, row.left);
    // For the row left alone the old and the new text are equal anyway, so the inode check above
    // carries the proof there; in the other rows this line shows that the stale text was replaced.
    EXPECT_EQ(sandbox.read("cwd/Kronwave.krw"),
              row.left ? text : run_maker(sandbox, {"Europe/Amsterdam", "2027"}).out);
  }
}

// -o writes through a symbolic link into the file it names, as the
// programs' own rewrites do, and keeps that file's permission bits.
TEST(MakerOutput, OutputWritesTheFileALinkNamesAndKeepsItsMode) {
  e2e::Sandbox sandbox;
  std::filesystem::create_directory(sandbox.path("cwd/etc"));
  sandbox.write("cwd/etc/event.krw", "old\r\n");
  std::filesystem::permissions(sandbox.path("cwd/etc/event.krw"),
                               std::filesystem::perms(KEPT_MODE));
  // The target is relative and resolved from the directory of the link, so it means
  // cwd/etc/event.krw.
  std::filesystem::create_symlink("etc/event.krw", sandbox.path("cwd/Kronwave.krw"));
  MakerRun made = run_maker(sandbox, {"-o", "Kronwave.krw", "Europe/Amsterdam", "2027"});
  ASSERT_EQ(made.status, 0) << made.err;

  EXPECT_TRUE(std::filesystem::is_symlink(sandbox.path("cwd/Kronwave.krw")));
  EXPECT_EQ(sandbox.read("cwd/etc/event.krw"),
            run_maker(sandbox, {"Europe/Amsterdam", "2027"}).out);
  EXPECT_EQ(permission_bits(sandbox.path("cwd/etc/event.krw")), KEPT_MODE);
  // A temporary file for this write could be left beside the link's target, so that is the
  // directory listed.
  EXPECT_EQ(directory_entries(sandbox.path("cwd/etc")), std::vector<std::string>{"event.krw"});
}

// A year that cannot be written leaves every file as it was.
TEST(MakerOutput, ThroughWritesNothingWhenOneYearCannotBeWritten) {
  e2e::Sandbox sandbox;
  // A directory under the name of 2029's file blocks that year. It comes after 2027 and 2028, so a
  // maker that wrote year by year would already have replaced the old 2027 file and added one for
  // 2028 before it failed.
  std::filesystem::create_directories(sandbox.path("cwd/krw/Kronwave-2029.krw"));
  sandbox.write("cwd/krw/Kronwave-2027.krw", "old\r\n");
  MakerRun run =
      run_maker(sandbox, {"--through", "2030", "--directory", "krw", "Europe/Amsterdam", "2027"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "kronwave-krw: cannot write krw/Kronwave-2029.krw: not a regular file\n");
  EXPECT_EQ(sandbox.read("cwd/krw/Kronwave-2027.krw"), "old\r\n");
  EXPECT_EQ(directory_entries(sandbox.path("cwd/krw")),
            (std::vector<std::string>{"Kronwave-2027.krw", "Kronwave-2029.krw"}));
}

// A run killed while it wrote may leave its temporary file; the next run
// that writes into the directory removes it, and only what a run of this
// user left: a regular file of one link under exactly that name.
TEST(MakerOutput, TheNextRunRemovesOnlyTemporaryFilesItsUserLeft) {
  e2e::Sandbox sandbox;
  auto cwd = [&sandbox](const std::string& name) { return sandbox.path("cwd/" + name); };
  // These two fit the pattern, ".kronwave-krw-" and six letters or digits, and are plain files
  // with one link: the ones that must go. LINKED, SYMLNK, DIRECT and FIFO00 below also have six
  // characters, so their kind or link count must save them, while the last three names fail by
  // length or by the hyphen.
  sandbox.write("cwd/.kronwave-krw-a1B2c3", "killed\r\n");
  sandbox.write("cwd/.kronwave-krw-Zz9900", "killed\r\n");
  sandbox.write("cwd/keep.txt", "a user's file\n");
  // Gives keep.txt a second name, so the file has two links and is not a leftover of a killed run.
  std::filesystem::create_hard_link(cwd("keep.txt"), cwd(".kronwave-krw-LINKED"));
  std::filesystem::create_symlink("keep.txt", cwd(".kronwave-krw-SYMLNK"));
  std::filesystem::create_directory(cwd(".kronwave-krw-DIRECT"));
  ASSERT_EQ(mkfifo(cwd(".kronwave-krw-FIFO00").c_str(), 0600), 0);
  sandbox.write("cwd/.kronwave-krw-a1B2c3d", "longer name\n");
  sandbox.write("cwd/.kronwave-krw-a1B2", "shorter name\n");
  sandbox.write("cwd/.kronwave-krw-a1-2c3", "not a name it makes\n");
  // In the byte order that directory_entries sorts by: capitals before small letters, and the
  // hyphen before both, so a1-2c3 comes ahead of a1B2.
  std::vector<std::string> kept = {
      ".kronwave-krw-DIRECT",  ".kronwave-krw-FIFO00", ".kronwave-krw-LINKED",
      ".kronwave-krw-SYMLNK",  ".kronwave-krw-a1-2c3", ".kronwave-krw-a1B2",
      ".kronwave-krw-a1B2c3d", "Kronwave.krw",         "keep.txt"};
  // Giving a file away takes root's rights, so other users skip this case. The name is appended at
  // the end and the list must be sorted again to match the listing.
  if (geteuid() == 0) {
    sandbox.write("cwd/.kronwave-krw-OTHER0", "another user's\n");
    ASSERT_EQ(chown(cwd(".kronwave-krw-OTHER0").c_str(), ANOTHER_USER, ANOTHER_USER), 0);
    kept.push_back(".kronwave-krw-OTHER0");
    std::sort(kept.begin(), kept.end());
  }
  MakerRun made = run_maker(sandbox, {"-o", "Kronwave.krw", "Europe/Amsterdam", "2027"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(directory_entries(sandbox.path("cwd")), kept);
  EXPECT_EQ(sandbox.read("cwd/keep.txt"), "a user's file\n");
}

TEST(MakerOutput, ThroughWritesNothingWhenOneYearIsRefused) {
  e2e::Sandbox sandbox;
  // 2036 and 2037 could be made; 2038 is the first year past the data. Status 1 and an empty cwd
  // show that the years are worked out before the krw directory is even created.
  MakerRun run =
      run_maker(sandbox, {"--through", "2039", "--directory", "krw", "Europe/Amsterdam", "2036"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "kronwave-krw: the tz database as read lists the changes of Europe/Amsterdam up to "
            "2037 only\n");
  EXPECT_TRUE(directory_entries(sandbox.path("cwd")).empty());
}

// The name also serves as the test's name and is passed on unchanged, so it may hold letters,
// digits and underscores alone, and must be unique.
struct CheckCase {
  const char* name;
  const char* file;  // the event file's text
  int status;
  const char* out;  // after "Kronwave.krw: "
};

void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.name;
}

class MakerCheck : public testing::TestWithParam<CheckCase> {};

// Matching and differing are both results, printed on standard output with status 0 or 1. A file
// that cannot be read is an error instead, with status 2 on standard error, as among the BadCalls.
TEST_P(MakerCheck, ComparesTheYearLineTheGuardReads) {
  e2e::Sandbox sandbox;
  sandbox.write("cwd/Kronwave.krw", GetParam().file);
  MakerRun run = run_maker(sandbox, {"--check", "Kronwave.krw", "Europe/Amsterdam", "2027"});
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, std::string("Kronwave.krw: ") + GetParam().out + "\n");
  EXPECT_EQ(run.err, "");
}

// Values are compared, not text: the hand-typed row ends in LF and has blank-padded hours, yet
// matches. In the comma row the right year line follows the comment, but the guard does not get to
// it, and the check must say so even though a reader would find the file correct.
INSTANTIATE_TEST_SUITE_P(
    Files, MakerCheck,
    testing::Values(
        CheckCase{"made", "; made\r\nYEAR\r\n2027  03    28    10     31   02 03\r\n", 0,
                  "matches Europe/Amsterdam 2027"},
        CheckCase{"hand_typed_lf_blanks", "2027  03    28    10     31    2  3\n", 0,
                  "matches Europe/Amsterdam 2027"},
        CheckCase{"wrong_autumn_day", "YEAR\r\n2027  03    28    10     24   02 03\r\n", 1,
                  "differs from Europe/Amsterdam 2027: the file gives 03-28 02 and 10-24 03, "
                  "the tz database 03-28 02 and 10-31 03"},
        CheckCase{"wrong_hour", "2027  03    28    10     31   01 02\r\n", 1,
                  "differs from Europe/Amsterdam 2027: the file gives 03-28 01 and 10-31 02, "
                  "the tz database 03-28 02 and 10-31 03"},
        CheckCase{"last_year", "2026  03    29    10     25   02 03\r\n", 1,
                  "differs from Europe/Amsterdam 2027: no year line for 2027 where the guard "
                  "looks for it"},
        // The guard reads only the first line that is no comment or heading.
        CheckCase{"second_year_line",
                  "2026  03    29    10     25   02 03\r\n2027  03    28    10     31   02 03\r\n",
                  1,
                  "differs from Europe/Amsterdam 2027: no year line for 2027 where the guard "
                  "looks for it"},
        CheckCase{"comma_in_comment", "; zone, year\r\n2027  03    28    10     31   02 03\r\n", 1,
                  "differs from Europe/Amsterdam 2027: no year line for 2027 where the guard "
                  "looks for it"}),
    [](const testing::TestParamInfo<CheckCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(MakerCheck, TheExampleEventFileMatchesAmsterdam1995) {
  e2e::Sandbox sandbox;
  // The file is named by its path in the source tree and is just read by --check. Both output
  // streams go into the failure message, since a difference is reported on one and a read error on
  // the other.
  MakerRun run =
      run_maker(sandbox, {"--check", std::string(KW_SOURCE_DIR) + "/example/Kronwave.krw",
                          "Europe/Amsterdam", "1995"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
}

}  // namespace
}  // namespace kw::maker_test
