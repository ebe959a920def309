/*
 * Opens, reads, locks, appends to and deletes files. LinuxFileSystem passes each name through
 * resolve_file_name and works on the resulting path; reading and appending then go through
 * open_regular_file, which turns away other kinds of file. Errors travel in errno, which fail
 * reads, so an error is put back after a clean-up call that could change it.
 */
#include "linux/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/error_path.h"
#include "linux/file_names.h"
#include "linux/linux_platform.h"
#include "linux/whole_files.h"
#include "linux/write_all.h"

namespace kw {

namespace {

[[noreturn]] void fail(std::string_view what, const std::string& path) {
  fail_operation(what, path, errno);
}

void append_through(const std::string& path, std::string_view text) {
  int fd = open_regular_file(path, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) fail("cannot open", path);
  int error = write_all(fd, text) ? 0 : errno;
  // The first error is the one reported; one from close counts only when the write succeeded, as
  // some file systems report a failed write only then.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    errno = error;
    fail("cannot write", path);
  }
}

}  // namespace

struct flock whole_file_lock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // A length of 0 reaches to the end of the file, however far it grows.
  lock.l_len = 0;
  return lock;
}

int open_regular_file(const std::string& path, int flags) {
  // A device is never opened at all: its open alone can act on it.
  struct stat info {};
  // A missing file passes this test, so that O_CREAT can still create it below.
  bool found = ::stat(path.c_str(), &info) == 0;
  if (found && !S_ISREG(info.st_mode)) {
    errno = NOT_A_REGULAR_FILE;
    return -1;
  }
  // Without O_NONBLOCK a FIFO put in the file's place meanwhile would make
  // the open wait for a writer.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, CREATED_FILE_MODE);
  if (fd < 0) return -1;
  // Tested again on the descriptor, since the name may have come to stand for something else after
  // the stat.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = NOT_A_REGULAR_FILE;
    return -1;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  return fd;
}

std::string read_at_most(InputFile& file, std::size_t limit) {
  std::string text;
  while (text.size() < limit) {
    std::string_view chunk = file.read_chunk();
    if (chunk.empty()) break;
    // Cuts the last chunk to fit: with a limit of 10 and 8 bytes held, a chunk of 4 adds 2.
    text.append(chunk.substr(0, limit - text.size()));
  }
  return text;
}

// The LinuxInputFile owns `fd` and closes it when the lambda ends, whether or not the reading
// failed.
std::string read_at_most_or_give_up(int fd, const std::string& path, std::size_t limit) {
  std::string text;
  std::optional<std::string> failure = failure_in([&] {
    LinuxInputFile file(fd, path);
    text = read_at_most(file, limit);
  });
  if (failure) throw PlatformError(*failure);
  return text;
}

LinuxInputFile::LinuxInputFile(const std::string& path) : path_(path) {
  fd_ = open_regular_file(path, O_RDONLY);
  if (fd_ < 0) fail("cannot open", path);
}

LinuxInputFile::LinuxInputFile(int fd, std::string path) : path_(std::move(path)), fd_(fd) {
  // A constructor that fails gets no destructor call, so the descriptor taken over is closed here.
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    int error = errno;
    ::close(fd_);
    errno = error;
    fail("cannot read", path_);
  }
}

// The view points into chunk_, so the next call overwrites it. An empty view means the end of the
// file, which is what stops read_at_most; a read interrupted by a signal is tried again.
std::string_view LinuxInputFile::read_chunk() {
  for (;;) {
    ssize_t got = ::read(fd_, chunk_, sizeof chunk_);
    if (got >= 0) return std::string_view(chunk_, static_cast<std::size_t>(got));
    if (errno != EINTR) fail("cannot read", path_);
  }
}

LinuxInputFile::~LinuxInputFile() {
  ::close(fd_);
}

void LinuxInputFile::lock_file() {
  struct flock lock = whole_file_lock(F_RDLCK);
  // F_SETLK does not wait: a conflicting lock held by another process fails at once.
  if (::fcntl(fd_, F_SETLK, &lock) != 0) fail("cannot lock", path_);
}

void LinuxInputFile::unlock_file() {
  struct flock lock = whole_file_lock(F_UNLCK);
  if (::fcntl(fd_, F_SETLK, &lock) != 0) fail("cannot unlock", path_);
}

std::unique_ptr<InputFile> LinuxFileSystem::open_for_reading(std::string_view name) {
  return std::make_unique<LinuxInputFile>(resolve_file_name(name));
}

// True for a directory too, and false for a symbolic link that leads nowhere, as stat follows
// links.
bool LinuxFileSystem::file_exists(std::string_view name) {
  struct stat info {};
  return ::stat(resolve_file_name(name).c_str(), &info) == 0;
}

bool LinuxFileSystem::create_file(std::string_view name, std::string_view text) {
  return create_file_whole(resolve_file_name(name), text);
}

void LinuxFileSystem::append_to_file(std::string_view name, std::string_view text) {
  append_through(resolve_file_name(name), text);
}

void LinuxFileSystem::replace_file(std::string_view name, std::string_view text) {
  replace_file_whole(resolve_file_name(name), text, true);
}

// Device and inode together identify a file, so two links to it count as the same; a name that
// cannot be looked up matches nothing.
bool LinuxFileSystem::same_file(std::string_view a, std::string_view b) {
  struct stat first {};
  struct stat second {};
  return ::stat(resolve_file_name(a).c_str(), &first) == 0 &&
         ::stat(resolve_file_name(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

void LinuxFileSystem::delete_file(std::string_view name) {
  std::string path = resolve_file_name(name);
  // A file that is already missing counts as deleted.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot delete", path);
}

}  // namespace kw
