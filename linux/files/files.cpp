#include "linux/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/error_path.h"
#include "linux/files/file_names.h"
#include "linux/files/whole_files.h"
#include "linux/files/write_all.h"
#include "linux/process/linux_platform.h"

namespace kw {

namespace {

[[noreturn]] void fail(std::string_view what, const std::string& path) {
  fail_operation(what, path, errno);
}

void append_through(const std::string& path, std::string_view text) {
  int fd = open_regular_file(path, O_WRONLY | O_APPEND | O_CREAT);
  // The file is created where it is missing: a missing directory fails, and
  // no message of the programs says that.
  if (fd < 0) fail_operation_because("cannot open", path, failure_reason(errno));
  int error = write_all(fd, text) ? 0 : errno;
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
  lock.l_len = 0;
  return lock;
}

namespace {

// A descriptor of the file that `path` names, which opens nothing: no device
// acts, no FIFO sees a reader or a writer. -1 with errno set when there is
// none or it is of another kind than a regular file.
int regular_file_handle(const std::string& path, int flags) {
  int handle = ::open(path.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW));
  if (handle < 0) return -1;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    errno = S_ISLNK(info.st_mode) ? ELOOP : NOT_A_REGULAR_FILE;
    return -1;
  }
  return handle;
}

// The file of `handle` opened for real with `flags`: the very file that was
// tested, whatever the name holds by now. The file was there, so a missing
// /proc/self/fd is what fails (no /proc mounted), never the file.
int reopen(int handle, int flags) {
  // O_NONBLOCK stays: it changes nothing for a regular file.
  int open_flags = (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_NONBLOCK | O_CLOEXEC;
  std::string through = "/proc/self/fd/" + std::to_string(handle);
  int fd = ::open(through.c_str(), open_flags);
  if (fd < 0 && errno == ENOENT) errno = ENOTSUP;
  return fd;
}

// Where the symbolic link `path` leads; nothing when it is no link.
std::optional<std::string> link_destination(const std::string& path) {
  char target[PATH_MAX];
  ssize_t length = ::readlink(path.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  std::string destination(target, static_cast<std::size_t>(length));
  std::size_t slash = path.rfind('/');
  if (destination.front() == '/' || slash == std::string::npos) return destination;
  return path.substr(0, slash + 1) + destination;
}

}  // namespace

int open_regular_file(const std::string& name, int flags, mode_t mode) {
  // Look-ups again only for a file that another program created meanwhile
  // and for the links of a chain that ends in no file.
  constexpr int MOST_LOOK_UPS = 8;
  std::string path = name;
  for (int i = 0; i < MOST_LOOK_UPS; ++i) {
    int handle = regular_file_handle(path, flags);
    if (handle >= 0) {
      int fd = reopen(handle, flags);
      int error = errno;
      ::close(handle);
      errno = error;
      return fd;
    }
    if (errno != ENOENT || (flags & O_CREAT) == 0) return -1;
    // Created here and only here: O_EXCL never follows a link nor opens
    // anything that was put in the name's place meanwhile.
    int fd = ::open(path.c_str(), flags | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    // A symbolic link to a missing file: the file is created where it leads.
    if ((flags & O_NOFOLLOW) == 0) path = link_destination(path).value_or(path);
  }
  errno = ELOOP;
  return -1;
}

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
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    int error = errno;
    ::close(fd_);
    errno = error;
    fail("cannot read", path_);
  }
}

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
  if (::fcntl(fd_, F_SETLK, &lock) != 0) fail("cannot lock", path_);
}

void LinuxInputFile::unlock_file() {
  struct flock lock = whole_file_lock(F_UNLCK);
  if (::fcntl(fd_, F_SETLK, &lock) != 0) fail("cannot unlock", path_);
}

std::unique_ptr<InputFile> LinuxFileSystem::open_for_reading(std::string_view name) {
  return std::make_unique<LinuxInputFile>(resolve_file_name(name));
}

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

void LinuxFileSystem::remove_file(std::string_view name) {
  std::string path = resolve_file_name(name);
  if (!remove_file_whole(path)) fail("cannot remove", path);
}

bool LinuxFileSystem::same_file(std::string_view a, std::string_view b) {
  struct stat first {};
  struct stat second {};
  return ::stat(resolve_file_name(a).c_str(), &first) == 0 &&
         ::stat(resolve_file_name(b).c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace kw
