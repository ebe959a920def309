// The run lock on Linux: an exclusive flock of the lock file that a second
// run waits for, a bounded while; a lock file that only the configuration's
// owner may open, mended only by the run that holds its lock; a run of that
// owner never without it, another user's run without it where it may not
// open the lock file.
#include "linux/files/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include "linux/process/linux_platform.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::TempDir;
using testing::write_text;

constexpr uid_t NOBODY = 65534;
constexpr std::chrono::milliseconds SHORT_WAIT{200};

// A configuration directory with a configuration in it.
struct ConfigDir {
  TempDir dir;
  std::string path = dir.path() + "/";
  std::string lock = dir / "Kronwave.lck";
  ConfigDir() {
    write_text(dir / "Kronwave.cfg", "");
    ::chmod(dir.path().c_str(), 0755);
  }
};

// Whether another open of `path` could take the lock now.
bool lock_free(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A child that runs `take` (which ends the child where it cannot take its
// lock) and then holds what it took until it is stopped; -1 when it could
// not.
pid_t hold_in_child(const std::function<void()>& take) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    take();
    (void)!::write(ready[1], "L", 1);
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  bool held = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  if (!held) ::waitpid(child, nullptr, 0);
  return held ? child : -1;
}

// A child that takes an exclusive flock of `path` through a descriptor
// opened with `flags`, as `user` where the test runs as root, and holds it
// until it is stopped; -1 when it could not.
pid_t hold_lock_in_child(const std::string& path, int flags, uid_t user = 0) {
  return hold_in_child([&path, flags, user] {
    if (::geteuid() == 0 && user != 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) _exit(1);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) _exit(1);
  });
}

void stop(pid_t child) {
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// In a child that ends within a few seconds: the lock of `config_dir` is
// taken and held at the lock file's name.
bool taken_at_once(const ConfigDir& config) {
  return testing::ends_in_time([&config] {
    LinuxRunLock lock(SHORT_WAIT);
    lock.take(config.path);
    ::_exit(lock_free(config.lock) ? 1 : 0);
  });
}

TEST(LinuxRunLock, TakeHoldsTheLockFileAndReleaseLetsItGo) {
  ConfigDir config;
  LinuxRunLock lock;
  lock.take(config.path);
  struct stat info {};
  ASSERT_EQ(::stat(config.lock.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_FALSE(lock_free(config.lock));
  lock.release();
  EXPECT_TRUE(lock_free(config.lock));
  lock.take(config.path);
  EXPECT_FALSE(lock_free(config.lock));
}

TEST(LinuxRunLock, ASecondRunWaitsUntilTheFirstLetsGo) {
  ConfigDir config;
  std::string marker = config.dir / "first-done";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t first = ::fork();
  if (first == 0) {
    LinuxRunLock lock;
    lock.take(config.path);
    char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::usleep(100'000);
    write_text(marker, "done");  // before the lock is let go
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  LinuxRunLock second;
  second.take(config.path);
  EXPECT_EQ(::access(marker.c_str(), F_OK), 0);
  int status = 0;
  ::waitpid(first, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(LinuxRunLock, AWaitForTheRunLockEndsAndSaysSo) {
  ConfigDir config;
  LinuxRunLock(SHORT_WAIT).take(config.path);
  pid_t other = hold_lock_in_child(config.lock, O_RDWR);
  ASSERT_GT(other, 0);
  EXPECT_TRUE(testing::ends_in_time([&config] {
    LinuxRunLock lock(SHORT_WAIT);
    try {
      lock.take(config.path);
    } catch (const PlatformError& error) {
      ::_exit(std::string(error.what()).find(config.lock) != std::string::npos ? 0 : 1);
    }
    ::_exit(1);
  }));
  stop(other);
}

// Where the configuration's owner (or root) can have no lock, the run ends
// with the lock file's name and the reason; with no configuration there is
// nothing to keep from interleaving.
TEST(LinuxRunLock, ARunThatMayWriteTheConfigurationNeverGoesOnWithoutIt) {
  TempDir dir;
  std::string target = dir / "elsewhere";
  write_text(target, "keep");
  std::vector<ConfigDir> configs(3);
  ASSERT_EQ(::symlink(target.c_str(), configs[0].lock.c_str()), 0);
  ASSERT_EQ(::mkfifo(configs[1].lock.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(configs[2].lock.c_str(), 0700), 0);
  for (const ConfigDir& config : configs) {
    LinuxRunLock lock;
    try {
      lock.take(config.path);
      ADD_FAILURE() << config.lock << " taken";
    } catch (const PlatformError& error) {
      EXPECT_NE(std::string(error.what()).find(config.lock), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(testing::read_text(target), "keep");
  EXPECT_TRUE(lock_free(target));

  ASSERT_EQ(::mkdir((dir / "empty").c_str(), 0700), 0);
  for (const std::string& config_dir : {dir / "missing/", dir / "empty/"}) {
    LinuxRunLock lock;
    lock.take(config_dir);  // returns at once
    lock.release();
    lock.take(config_dir);
  }
  EXPECT_FALSE(testing::exists(dir / "empty/Kronwave.lck"));
}

TEST(LinuxRunLock, ANewLockFileIsItsOwnersAloneWhateverTheUmask) {
  ConfigDir config;
  mode_t mask = ::umask(0);
  LinuxRunLock(SHORT_WAIT).take(config.path);
  ::umask(mask);
  EXPECT_EQ(mode_of(config.lock), 0600u);
}

ino_t inode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A child that takes the run lock of `config` and holds it until it is
// stopped; -1 when it could not.
pid_t hold_run_lock_in_child(const ConfigDir& config) {
  return hold_in_child([&config] {
    // Held by the child until it ends.
    static LinuxRunLock lock(SHORT_WAIT);
    lock.take(config.path);
  });
}

// In a child: the lock of `config` is not had while another run holds it;
// the wait gives up.
bool not_taken(const ConfigDir& config) {
  return testing::ends_in_time([&config] {
    LinuxRunLock lock(SHORT_WAIT);
    try {
      lock.take(config.path);
    } catch (const PlatformError&) {
      ::_exit(0);
    }
    ::_exit(1);
  });
}

// A lock file that is unfit for the lock (open to others, as earlier
// versions made it, or another user's) is mended by the run that holds its
// lock, and by no other: a run that finds its lock held waits.
TEST(LinuxRunLock, AnUnfitLockFileIsMendedOnlyByTheRunThatHoldsItsLock) {
  struct Unfit {
    mode_t mode;
    uid_t owner;
  };
  std::vector<Unfit> unfit = {{0644, 0}, {0606, 0}};
  if (::geteuid() == 0) unfit.push_back({0600, NOBODY});
  for (const Unfit& lock_file : unfit) {
    ConfigDir config;
    write_text(config.lock, "");
    ASSERT_EQ(::chmod(config.lock.c_str(), lock_file.mode), 0);
    if (lock_file.owner != 0) {
      ASSERT_EQ(::chown(config.lock.c_str(), lock_file.owner, 0), 0);
    }
    ino_t unfit_inode = inode_of(config.lock);
    pid_t other = hold_lock_in_child(config.lock, O_RDONLY);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(not_taken(config));
    EXPECT_EQ(inode_of(config.lock), unfit_inode) << "replaced while another held its lock";
    stop(other);
    EXPECT_TRUE(taken_at_once(config));
    EXPECT_EQ(mode_of(config.lock), 0600u);
    EXPECT_NE(inode_of(config.lock), unfit_inode);
  }
}

// A chmod of the lock file while a run holds it: a second run waits for the
// first (it does not make and lock a new file meanwhile), then mends it.
TEST(LinuxRunLock, ALockFileMadeUnfitWhileHeldIsHeldByOneRunAlone) {
  ConfigDir config;
  pid_t first = hold_run_lock_in_child(config);
  ASSERT_GT(first, 0);
  ino_t held_inode = inode_of(config.lock);
  ASSERT_EQ(::chmod(config.lock.c_str(), 0644), 0);
  EXPECT_TRUE(not_taken(config));
  EXPECT_EQ(inode_of(config.lock), held_inode);
  EXPECT_FALSE(lock_free(config.lock));
  stop(first);
  EXPECT_TRUE(taken_at_once(config));
  EXPECT_EQ(mode_of(config.lock), 0600u);
}

// A run that waited on a lock file which another run mended meanwhile takes
// the lock of the new one, where the other run waits for it.
TEST(LinuxRunLock, ARunWhoseLockFileWasMendedMeanwhileTakesTheNewOne) {
  ConfigDir config;
  LinuxRunLock first(SHORT_WAIT);
  first.take(config.path);
  first.release();
  ASSERT_EQ(::chmod(config.lock.c_str(), 0644), 0);
  pid_t second = hold_run_lock_in_child(config);  // mends it and holds the new one
  ASSERT_GT(second, 0);
  EXPECT_EQ(mode_of(config.lock), 0600u);
  EXPECT_TRUE(not_taken(config));
  try {
    first.take(config.path);
    ADD_FAILURE() << "taken while the second run holds the new lock file";
  } catch (const PlatformError&) {
  }
  stop(second);
  first.take(config.path);
  EXPECT_FALSE(lock_free(config.lock));
}

// Run as root, the checks that need a second user.
TEST(LinuxRunLock, NoUserWhoMayNotWriteTheConfigurationCanHoldTheLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  // A lock file that root makes for another user's configuration is that
  // user's, and that user's runs take it.
  ConfigDir users;
  ASSERT_EQ(::chown(users.dir.path().c_str(), NOBODY, NOBODY), 0);
  ASSERT_EQ(::chown((users.dir / "Kronwave.cfg").c_str(), NOBODY, NOBODY), 0);
  LinuxRunLock(SHORT_WAIT).take(users.path);
  struct stat info {};
  ASSERT_EQ(::stat(users.lock.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, NOBODY);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  pid_t owner = ::fork();
  if (owner == 0) {
    if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) _exit(1);
    LinuxRunLock lock(SHORT_WAIT);
    lock.take(users.path);
    _exit(lock_free(users.lock) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(owner, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // A user who may not open the lock file goes on without the lock, and
  // does not wait for the run that holds it.
  ConfigDir roots;
  LinuxRunLock held(SHORT_WAIT);
  held.take(roots.path);
  pid_t reader = ::fork();
  if (reader == 0) {
    if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) _exit(1);
    LinuxRunLock(SHORT_WAIT).take(roots.path);
    _exit(0);
  }
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kw
