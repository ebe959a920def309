/*
 * Runs the file system class against real files in a fresh temporary directory and checks the
 * outcome with plain system calls. The tests cover how a name is matched to an existing entry
 * regardless of case, how appending, replacing and creating treat links, permissions and owners,
 * and which kinds of file are refused. Where blocking, races or locks matter, a child process
 * plays the other party, because a process cannot conflict with its own record locks and a hanging
 * open must not hang the test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include "common/error_path.h"
#include "linux/files/file_names.h"
#include "linux/files/files.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::ends_in_time;
using testing::exists;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Counts the names that do not begin with a dot, which also leaves out the directory itself and
// its parent.
int entries_in(const std::string& dir) {
  int count = 0;
  DIR* d = ::opendir(dir.c_str());
  while (const struct dirent* entry = ::readdir(d)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(d);
  return count;
}

// Whether a child process gets a write lock of the whole file.
bool another_process_can_lock(const std::string& path) {
  // Record locks belong to a process, so asking from this one would succeed even while it holds
  // the lock itself. The child leaves by _exit, which skips the exit handlers and buffered output
  // copied from the parent.
  pid_t child = ::fork();
  if (child == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    // Start and length stay zero; a length of zero reaches to the end of the file, however far it
    // grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::_exit(::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FilesTest : public ::testing::Test {
 protected:
  TempDir dir;
  LinuxFileSystem files;
};

TEST_F(FilesTest, NamesAreFoundWithoutRegardToCaseAndBackslashReadsAsSlash) {
  ASSERT_EQ(::mkdir((dir / "Conf").c_str(), 0755), 0);
  write_text(dir / "Conf/Kronwave.cfg", "S\r\n");
  for (const char* name : {"/Conf/Kronwave.cfg", "/CONF/KRONWAVE.CFG", "\\conf\\kronwave.CFG"}) {
    EXPECT_TRUE(files.file_exists(dir.path() + name)) << name;
    EXPECT_EQ(read_at_most(*files.open_for_reading(dir.path() + name), 100), "S\r\n") << name;
  }
  EXPECT_FALSE(files.file_exists(dir / "conf/other.cfg"));
  EXPECT_THROW(files.open_for_reading(dir / "conf/other.cfg"), OperationFailed);
}

TEST_F(FilesTest, ANameIsResolvedToTheEntriesFoundComponentByComponent) {
  ASSERT_EQ(::mkdir((dir / "Conf").c_str(), 0755), 0);
  write_text(dir / "Conf/Kronwave.cfg", "S\r\n");
  ASSERT_EQ(::symlink("Conf", (dir / "Link").c_str()), 0);
  struct Row {
    const char* name;
    const char* resolved;
  } rows[] = {
      {"/Conf/Kronwave.cfg", "/Conf/Kronwave.cfg"},
      {"/conf/Kronwave.cfg", "/Conf/Kronwave.cfg"},
      {"/Conf/KRONWAVE.CFG", "/Conf/Kronwave.cfg"},
      {"\\CONF\\kronwave.cfg", "/Conf/Kronwave.cfg"},
      {"/Conf//Kronwave.cfg", "/Conf/Kronwave.cfg"},
      {"/Conf/", "/Conf"},
      {"/Conf/./Kronwave.cfg", "/Conf/./Kronwave.cfg"},
      {"/Conf/../Conf/kronwave.cfg", "/Conf/../Conf/Kronwave.cfg"},
      {"/link/KRONWAVE.cfg", "/Link/Kronwave.cfg"},
      {"/Link/../Conf", "/Link/../Conf"},
      {"/Conf/Kronwave.cfg/x", "/Conf/Kronwave.cfg/x"},
      {"/conf/new.log", "/Conf/new.log"},
      {"/Conf/new.log", "/Conf/new.log"},
      {"/Link/kronwave.cfg", "/Link/Kronwave.cfg"},
      {"/Conf/./kronwave.cfg", "/Conf/./Kronwave.cfg"},
      {"/Conf/Kronwave.cfg/..", "/Conf/Kronwave.cfg/.."},
      {"/Other/new.log", "/Other/new.log"},
  };
  // Only the case of a component that is found changes. Doubled and trailing slashes vanish, dots
  // and links stay as written, and from the first component that is missing the rest is kept as
  // typed: /conf/new.log becomes /Conf/new.log.
  for (const Row& row : rows) {
    EXPECT_EQ(resolve_file_name(dir.path() + row.name), dir.path() + row.resolved) << row.name;
  }
  EXPECT_EQ(resolve_file_name("/"), "/");
  EXPECT_EQ(resolve_file_name(""), "");
}

TEST_F(FilesTest, WritingTakesTheNameOfAnEntryDifferingInCase) {
  write_text(dir / "Kronwave.log", "one\r\n");
  files.append_to_file(dir / "KRONWAVE.LOG", "two\r\n");
  files.replace_file(dir / "kronwave.log", "three\r\n");
  EXPECT_FALSE(files.create_file(dir / "kronwave.LOG", "four\r\n"));
  // Had one of the three spellings been taken literally, a second entry would stand beside the
  // first.
  EXPECT_EQ(entries_in(dir.path()), 1);
  EXPECT_EQ(read_text(dir / "Kronwave.log"), "three\r\n");
}

TEST_F(FilesTest, AppendingAddsToTheEndAndCreates) {
  files.append_to_file(dir / "log", "a\r\n");
  files.append_to_file(dir / "log", "b\r\n");
  EXPECT_EQ(read_text(dir / "log"), "a\r\nb\r\n");
}

TEST_F(FilesTest, AppendingThroughASymbolicLinkToAMissingFileCreatesItWhereTheLinkLeads) {
  ASSERT_EQ(::mkdir((dir / "logs").c_str(), 0755), 0);
  // The target is relative, so it counts from the directory of the link. It does not exist yet:
  // the first append has to create it, the second finds it.
  ASSERT_EQ(::symlink("logs/kronwave.log", (dir / "log").c_str()), 0);
  files.append_to_file(dir / "log", "a\r\n");
  files.append_to_file(dir / "log", "b\r\n");
  EXPECT_EQ(read_text(dir / "logs/kronwave.log"), "a\r\nb\r\n");
}

TEST_F(FilesTest, ReplacingKeepsPermissionBits) {
  write_text(dir / "cfg", "old");
  // 0640 differs from the 0644 that a newly created file gets, so the check below fails if the
  // bits are not carried over.
  ASSERT_EQ(::chmod((dir / "cfg").c_str(), 0640), 0);
  files.replace_file(dir / "cfg", "new");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "cfg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(read_text(dir / "cfg"), "new");
}

// Gives 0 where the file is missing, so a comparison with the expected mode fails without a
// separate check.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A new log, a first clock file, a rewritten file that was missing: others
// may read them at most, even under the umask 000.
TEST_F(FilesTest, NewFilesGrantOthersNoMoreThanReading) {
  // With the mask cleared, the modes asked for at creation arrive on disk unchanged. The mask
  // belongs to the whole process and is therefore put back before the results are checked.
  mode_t mask = ::umask(0);
  EXPECT_TRUE(files.create_file(dir / "created", "header\r\n"));
  files.append_to_file(dir / "appended", "entry\r\n");
  files.replace_file(dir / "replaced", "text\r\n");
  ::umask(mask);
  for (const char* name : {"created", "appended", "replaced"}) {
    EXPECT_EQ(mode_of(dir / name), 0644u) << name;
  }
}

// Run as root: a replaced file keeps its owner and group, so that neither
// its owner loses it nor root's group gains it.
TEST_F(FilesTest, ReplacingKeepsOwnerAndGroup) {
  constexpr uid_t NOBODY = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  write_text(dir / "cfg", "old");
  ASSERT_EQ(::chown((dir / "cfg").c_str(), NOBODY, NOBODY), 0);
  ASSERT_EQ(::chmod((dir / "cfg").c_str(), 0640), 0);
  files.replace_file(dir / "cfg", "new");
  struct stat info {};
  ASSERT_EQ(::stat((dir / "cfg").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, NOBODY);
  EXPECT_EQ(info.st_gid, NOBODY);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, FailingReplaceLeavesOldEntryAndNoTemporaryFile) {
  // A regular file cannot take the place of a directory, which makes the replacement fail; the
  // file inside shows that the old entry was left alone.
  ASSERT_EQ(::mkdir((dir / "cfg").c_str(), 0755), 0);
  write_text(dir / "cfg/inside", "kept");
  EXPECT_THROW(files.replace_file(dir / "cfg", "new"), OperationFailed);
  EXPECT_EQ(read_text(dir / "cfg/inside"), "kept");
  EXPECT_EQ(entries_in(dir.path()), 1);
}

TEST_F(FilesTest, ReplacingThroughASymbolicLinkKeepsTheLink) {
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0755), 0);
  write_text(dir / "real/k.cfg", "old");
  ASSERT_EQ(::symlink((dir / "real/k.cfg").c_str(), (dir / "cfg").c_str()), 0);
  files.replace_file(dir / "cfg", "new");
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report the regular file even if the
  // link had survived.
  ASSERT_EQ(::lstat((dir / "cfg").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(read_text(dir / "real/k.cfg"), "new");
}

TEST_F(FilesTest, OnlyARegularFileOpensAndNoOpenWaitsForAWriter) {
  ASSERT_EQ(::mkdir((dir / "directory").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  for (std::string path :
       {dir / "directory", dir / "fifo", std::string("/dev/zero"), std::string("/dev/null")}) {
    // A plain open of a FIFO waits for the other end, so the attempt has to finish within a time
    // limit. The callback exits with 0 only when OperationFailed was thrown, and with 1 if the
    // open succeeded.
    EXPECT_TRUE(ends_in_time([&] {
      try {
        files.open_for_reading(path);
      } catch (const OperationFailed&) {
        ::_exit(0);
      }
      ::_exit(1);
    })) << path;
    EXPECT_TRUE(ends_in_time([&] {
      try {
        files.append_to_file(path, "entry\r\n");
      } catch (const OperationFailed&) {
        ::_exit(0);
      }
      ::_exit(1);
    })) << "appending to "
        << path;
  }
}

// A loop swaps a FIFO and a regular file under one name while that name is
// opened for reading and appended to again and again: the FIFO itself is
// never opened (inotify reports every open of it, none for a mere look-up).
TEST_F(FilesTest, AFifoSwappedInUnderTheNameIsNeverOpened) {
  constexpr int OPENS = 20'000;
  const std::string fifo = dir / "fifo";
  const std::string regular = dir / "regular";
  const std::string name = dir / "Kronwave.krw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  write_text(regular, "1995\r\n");
  write_text(name, "1995\r\n");
  // Non-blocking, so that the read at the end fails at once when no event is queued. The watch is
  // on the FIFO's inode and thus also sees opens through the swapped name.
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);
  pid_t swapper = ::fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    const std::string staged = dir / "staged";
    for (;;) {
      for (const std::string& next : {fifo, regular}) {
        // The hard link gives the FIFO or the regular file a second name, and rename puts it over
        // the tested name in one step. The name is thus never absent, and each round can meet
        // either kind.
        if (::link(next.c_str(), staged.c_str()) == 0) ::rename(staged.c_str(), name.c_str());
      }
    }
  }
  // Failures are expected in many of the 20,000 rounds, so standard error is turned away meanwhile
  // and restored from this copy.
  int saved_error = ::dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDERR_FILENO);
  for (int i = 0; i < OPENS; ++i) {
    ignore_failure([&] { (void)files.open_for_reading(name)->read_chunk(); });
    // Appending nothing still opens the file but leaves its text as it was.
    if (i % 2 == 0) ignore_failure([&] { files.append_to_file(name, ""); });
  }
  ::dup2(saved_error, STDERR_FILENO);
  ::close(saved_error);
  ::close(null);
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "the FIFO was opened";
  ::close(watch);
}

TEST_F(FilesTest, ChunksFollowEachOtherToTheEndOfTheFile) {
  // The 10,003 bytes need at least three chunks of up to 4096, the last of them not full.
  std::string text(10000, 'x');
  text += "end";
  write_text(dir / "big", text);
  std::unique_ptr<InputFile> file = files.open_for_reading(dir / "big");
  std::string read;
  for (std::string_view chunk = file->read_chunk(); !chunk.empty(); chunk = file->read_chunk()) {
    EXPECT_LE(chunk.size(), 4096u);
    read += chunk;
  }
  EXPECT_EQ(read, text);
  EXPECT_EQ(read_at_most(*files.open_for_reading(dir / "big"), 5), "xxxxx");
}

TEST_F(FilesTest, LockFailsWhileAnotherProcessHoldsOne) {
  std::string path = dir / "events.krw";
  write_text(path, "1999\r\n");
  // Two pipes keep the processes in step: the child reports on the first once it has tried for the
  // lock, then holds it until a byte arrives on the second.
  int locked[2];
  int release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    char byte = ::fcntl(fd, F_SETLK, &lock) == 0 ? 'L' : 'F';
    (void)!::write(locked[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has reported, so the attempt below is certain to meet a held lock.
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'L');
  {
    auto file = files.open_for_reading(path);
    EXPECT_THROW(file->lock_file(), OperationFailed);
  }
  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);

  auto file = files.open_for_reading(path);
  // The child has been waited for, and its locks ended with it, so nothing stands in the way now.
  ASSERT_NO_THROW(file->lock_file());
  EXPECT_FALSE(another_process_can_lock(path));
  file->unlock_file();
  EXPECT_TRUE(another_process_can_lock(path));
}

}  // namespace
}  // namespace kw
