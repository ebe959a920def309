// Files that must never be seen empty or cut short, and never lose an
// entry: the configuration and the clock file replaced whole, a new log
// created whole and only where there is none, and no temporary file left.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/clock_setting.h"
#include "common/log.h"
#include "linux/clocks/clock.h"
#include "linux/files/files.h"
#include "tests/fakes/memory_platform.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::exists;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

std::vector<std::string> entries_in(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (const struct dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

// A child process that reads the file at `path` over and over until it is
// stopped; it ends with status 1 once it has seen the file empty.
pid_t start_watching(const std::string& path) {
  pid_t child = ::fork();
  if (child == 0) {
    for (;;) {
      int fd = ::open(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      char byte = 0;
      ssize_t got = ::read(fd, &byte, 1);
      ::close(fd);
      if (got == 0) ::_exit(1);
    }
  }
  return child;
}

// Stops the watcher; true when it never saw the file empty.
bool never_saw_it_empty(pid_t watcher) {
  int status = 0;
  ::kill(watcher, SIGTERM);
  ::waitpid(watcher, &status, 0);
  return WIFSIGNALED(status);
}

TEST(WholeFiles, AReplacedFileIsNeverSeenEmpty) {
  constexpr int REWRITES = 500;
  TempDir dir;
  LinuxFileSystem files;
  std::string path = dir / "Kronwave.cfg";
  write_text(path, "old\r\n");
  pid_t watcher = start_watching(path);
  for (int i = 0; i < REWRITES; ++i) files.replace_file(path, "text " + std::to_string(i));
  EXPECT_TRUE(never_saw_it_empty(watcher));
  EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"Kronwave.cfg"});
}

TEST(WholeFiles, ASetClockFileIsNeverSeenEmpty) {
  constexpr int SETTINGS = 500;
  TempDir dir;
  std::string path = dir / "clock";
  write_text(path, "2024-03-31 01:59:59\n");
  std::unique_ptr<Clock> clock = make_clock(path.c_str());
  pid_t watcher = start_watching(path);
  for (int i = 0; i < SETTINGS; ++i)
    set_clock_time(*clock, read_clock(*clock), i % 2 == 0 ? "10:00" : "11:00", ClockType::winter);
  EXPECT_TRUE(never_saw_it_empty(watcher));
  EXPECT_EQ(read_text(path), "2024-03-31 11:00:00\n");
  EXPECT_EQ(entries_in(dir.path()), std::vector<std::string>{"clock"});
}

TEST(WholeFiles, NewFilesLeftByAKilledRunGoAtTheNextRewriteButNotThoseBeingWritten) {
  TempDir dir;
  LinuxFileSystem files;
  write_text(dir / ".kw-new-0123456789abcdef", "left by a killed run");
  write_text(dir / ".kw-replace-Ab12Cd", "left by an earlier version");
  std::string in_use = dir / ".kw-new-fedcba9876543210";
  write_text(in_use, "being written");
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  pid_t writer = ::fork();
  if (writer == 0) {
    int fd = ::open(in_use.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &lock);
    (void)!::write(held[1], "L", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(held[0], &byte, 1), 1);
  files.replace_file(dir / "Kronwave.cfg", "new\r\n");
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ::close(held[0]);
  ::close(held[1]);
  std::vector<std::string> left = entries_in(dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".kw-new-fedcba9876543210", "Kronwave.cfg"}));
}

// Only files this system made are removed: the exact names it writes, owned
// by the running user, regular, with no second link. Everything else that
// merely looks alike stays, and nothing of another kind is opened.
TEST(WholeFiles, TheCleanupLeavesWhatThisSystemDidNotMake) {
  constexpr uid_t NOBODY = 65534;
  enum class Made { file, second_link, fifo, directory, symbolic_link, other_owner };
  struct Entry {
    const char* name;
    Made made;
  } left_alone[] = {
      {".kw-new-0123456789ABCDEF", Made::file},         // digits never written
      {".kw-new-0123456789abcde", Made::file},          // one digit short
      {".kw-new-0123456789abcdef0", Made::file},        // one digit more
      {".kw-new-notes.txt", Made::file},                // no number at all
      {".kw-replace-Ab12C", Made::file},                // earlier names had six
      {".kw-replace-Ab12Cd7", Made::file},              //
      {".kw-replace-Ab-2Cd", Made::file},               // nor a "-" among them
      {".kw-new-1111111111111111", Made::second_link},  // its data has another name
      {".kw-new-2222222222222222", Made::fifo},
      {".kw-new-3333333333333333", Made::directory},
      {".kw-new-4444444444444444", Made::symbolic_link},
      {".kw-new-5555555555555555", Made::other_owner},
  };
  TempDir dir;
  LinuxFileSystem files;
  write_text(dir / "kept", "a second link");
  std::vector<std::string> expected = {"kept", "Kronwave.cfg"};
  for (const Entry& entry : left_alone) {
    std::string path = dir / entry.name;
    switch (entry.made) {
      case Made::file:
        write_text(path, "someone's");
        break;
      case Made::second_link:
        ASSERT_EQ(::link((dir / "kept").c_str(), path.c_str()), 0);
        break;
      case Made::fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case Made::directory:
        ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        break;
      case Made::symbolic_link:
        ASSERT_EQ(::symlink("kept", path.c_str()), 0);
        break;
      case Made::other_owner:
        // Only root can give a file away.
        if (::geteuid() != 0) continue;
        write_text(path, "another user's");
        ASSERT_EQ(::chown(path.c_str(), NOBODY, NOBODY), 0);
        break;
    }
    expected.push_back(entry.name);
  }
  write_text(dir / ".kw-new-00000000000000ff", "left by a killed run");
  write_text(dir / ".kw-replace-Ab12Cd", "left by an earlier version");

  files.replace_file(dir / "Kronwave.cfg", "new\r\n");

  std::vector<std::string> left = entries_in(dir.path());
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(read_text(dir / "kept"), "a second link");
}

// Runs that all find no log and write their first entry at once.
TEST(WholeFiles, ConcurrentFirstEntriesIntoAMissingLogAreAllKeptUnderOneHeader) {
  constexpr int ROUNDS = 20;
  constexpr int WRITERS = 12;
  TempDir dir;
  std::string config_dir = dir.path() + "/";
  std::string log = dir / "Kronwave.log";
  for (int round = 0; round < ROUNDS; ++round) {
    ::unlink(log.c_str());
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int n = 0; n < WRITERS; ++n) {
      pid_t child = ::fork();
      if (child == 0) {
        ::close(start[1]);
        char byte = 0;
        (void)!::read(start[0], &byte, 1);
        testing::FakeClock clock("03-26-1995", "02:00:05");
        testing::FakeSystem system;
        LinuxFileSystem files;
        testing::RecordingConsole console;
        testing::MemoryRunLock run_lock;
        Platform os{clock, system, files, console, run_lock};
        ConfigFile config;
        bool written =
            append_log(os, config, config_dir, Program::tool, "entry " + std::to_string(n));
        ::_exit(written ? 0 : 1);
      }
      writers.push_back(child);
    }
    ::close(start[0]);
    ::close(start[1]);  // every writer starts now
    for (pid_t child : writers) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string text = read_text(log);
    std::string rule(TOOL_LOG_RULE_WIDTH, '*');
    EXPECT_EQ(text.rfind(rule + "\r\nKronwave version 1.31 New log on ", 0), 0u) << text;
    EXPECT_EQ(text.find("New log", text.find("New log") + 1), std::string::npos) << text;
    for (int n = 0; n < WRITERS; ++n) {
      EXPECT_NE(text.find(" entry " + std::to_string(n) + "\r\n"), std::string::npos)
          << "round " << round << " lost entry " << n;
    }
  }
}

}  // namespace
}  // namespace kw
