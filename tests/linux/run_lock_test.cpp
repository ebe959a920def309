// The run lock on Linux: an exclusive flock of the lock file that a second
// run waits for, and no lock at all where none can be made.
#include "linux/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::TempDir;

// Whether another open of `path` could take the lock now.
bool lock_free(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

TEST(LinuxRunLock, TakeHoldsTheLockFileAndReleaseLetsItGo) {
  TempDir dir;
  std::string path = dir / "Kronwave.lck";
  LinuxRunLock lock;
  lock.take(path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_FALSE(lock_free(path));
  lock.release();
  EXPECT_TRUE(lock_free(path));
  lock.take(path);
  EXPECT_FALSE(lock_free(path));
}

TEST(LinuxRunLock, ASecondRunWaitsUntilTheFirstLetsGo) {
  TempDir dir;
  std::string path = dir / "Kronwave.lck";
  std::string marker = dir / "first-done";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t first = ::fork();
  if (first == 0) {
    LinuxRunLock lock;
    lock.take(path);
    char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::usleep(100'000);
    testing::write_text(marker, "done");  // before the lock is let go
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  LinuxRunLock second;
  second.take(path);
  EXPECT_EQ(::access(marker.c_str(), F_OK), 0);
  int status = 0;
  ::waitpid(first, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(LinuxRunLock, GoesOnWithoutALockWhereNoneCanBeMade) {
  TempDir dir;
  std::string target = dir / "elsewhere";
  testing::write_text(target, "keep");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link.lck").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo.lck").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir / "dir.lck").c_str(), 0700), 0);
  for (const char* name : {"link.lck", "fifo.lck", "dir.lck", "missing/Kronwave.lck"}) {
    LinuxRunLock lock;
    lock.take(dir / name);  // returns at once
    lock.release();
    lock.take(dir / name);
  }
  EXPECT_EQ(testing::read_text(target), "keep");
  EXPECT_TRUE(lock_free(target));
}

// Run as root, the check runs in a child that has given up root.
TEST(LinuxRunLock, ALockFileThisUserMayNotWriteIsNotTaken) {
  constexpr uid_t NOBODY = 65534;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::string path = dir / "Kronwave.lck";
  testing::write_text(path, "");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  auto take_and_test = [&path] {
    LinuxRunLock lock;
    lock.take(path);
    return lock_free(path);
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(take_and_test());
    return;
  }
  pid_t child = ::fork();
  if (child == 0) _exit(::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0 && take_and_test() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kw
