// Many runs at once on a lock file that is not fit for the lock, as earlier
// versions left it (open to others) or after a chown: one run mends it while
// it holds its lock, and every other run waits for that one; so each round
// changes the clock once and logs one change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/stress/fixtures.h"
#include "tests/stress/stress_run.h"

namespace kw::stress {
namespace {

constexpr int ROUNDS = 300;
constexpr int RUNS_PER_ROUND = 16;
constexpr uid_t NOBODY = 65534;
constexpr mode_t LOCK_FILE_MODE = 0600;
constexpr const char* SUMMER_CHANGE_ENTRY = "changed from wintertime to summertime";

struct UnfitLockFile {
  const char* what;
  mode_t mode;
  bool other_owner;
};

const UnfitLockFile UNFIT_LOCK_FILES[] = {
    {"open to others", 0644, false},
    {"of another owner", 0600, true},
};

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

TEST(UnfitLockFile, RunsAtOnceChangeTheClockOnceAndMendIt) {
  Sandbox sandbox;
  const std::vector<std::string> summer_change = {"kronwave", "-S"};
  std::string config = config_with(WINTER_TYPE, GUARD_OFF);
  std::map<std::string, int> faults;
  for (int round = 0; round < ROUNDS; ++round) {
    const UnfitLockFile& unfit = UNFIT_LOCK_FILES[round % std::size(UNFIT_LOCK_FILES)];
    if (unfit.other_owner && ::geteuid() != 0) continue;
    sandbox.lay_out(config, JUNE_NOON);
    std::string lock = sandbox.path("cfg/Kronwave.lck");
    sandbox.write("cfg/Kronwave.lck", "");
    ASSERT_EQ(::chmod(lock.c_str(), unfit.mode), 0);
    if (unfit.other_owner) {
      ASSERT_EQ(::chown(lock.c_str(), NOBODY, NOBODY), 0);
    }
    for (int i = 0; i < RUNS_PER_ROUND; ++i) sandbox.start(summer_change);
    sandbox.wait_all();

    std::string prefix = std::string("lock file ") + unfit.what + ": ";
    std::string log = sandbox.read("cfg/Kronwave.log").value_or("");
    int changes = count_of(log, SUMMER_CHANGE_ENTRY);
    if (changes != 1) ++faults[prefix + std::to_string(changes) + " changes logged"];
    std::string clock = sandbox.read("clocks/clock").value_or("");
    if (clock != "1995-06-01 13:00:00\n") ++faults[prefix + "clock at " + clock];
    std::string left = sandbox.read("cfg/Kronwave.cfg").value_or("");
    if (config_line(left, 1) != SUMMER_TYPE) ++faults[prefix + "line 1 not S"];
    struct stat info {};
    if (::stat(lock.c_str(), &info) != 0 || (info.st_mode & 07777) != LOCK_FILE_MODE ||
        info.st_uid != ::geteuid()) {
      ++faults[prefix + "lock file not mended"];
    }
  }
  std::string summary;
  for (const auto& [fault, n] : faults) summary += "  " + std::to_string(n) + "x " + fault + "\n";
  EXPECT_TRUE(faults.empty()) << ROUNDS << " rounds of " << RUNS_PER_ROUND << " runs:\n" << summary;
}

}  // namespace
}  // namespace kw::stress
