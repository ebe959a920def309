#include "linux/files/whole_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "linux/files/directory_entries.h"
#include "linux/files/files.h"
#include "linux/files/write_all.h"
#include "linux/process/failure.h"

namespace kw {

namespace {

// Names of the files that are being written; one that nobody holds locked
// was left by a program that was killed. A name is the prefix and a random
// number in 16 lower-case hexadecimal digits; earlier versions wrote the
// second prefix and six letters or digits.
constexpr std::string_view NEW_FILE_PREFIX = ".kw-new-";
constexpr std::size_t NEW_FILE_DIGITS = 16;
constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
constexpr std::string_view EARLIER_NEW_FILE_PREFIX = ".kw-replace-";
constexpr std::size_t EARLIER_NEW_FILE_CHARACTERS = 6;
constexpr std::string_view EARLIER_CHARACTERS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int NAME_TRIES = 100;

// Whether `name` is `prefix` followed by exactly `length` of `allowed`.
bool is_named_like(std::string_view name, std::string_view prefix, std::size_t length,
                   std::string_view allowed) {
  if (!name.starts_with(prefix) || name.size() != prefix.size() + length) return false;
  return name.substr(prefix.size()).find_first_not_of(allowed) == std::string_view::npos;
}

// Whether this system writes new files under `name`.
bool is_new_file_name(std::string_view name) {
  return is_named_like(name, NEW_FILE_PREFIX, NEW_FILE_DIGITS, HEX_DIGITS) ||
         is_named_like(name, EARLIER_NEW_FILE_PREFIX, EARLIER_NEW_FILE_CHARACTERS,
                       EARLIER_CHARACTERS);
}

// The permission bits a new file gets from the process's umask.
mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return NEW_FILE_MODE & ~mask;
}

// The file that a name leads to: a symbolic link is followed, so that a
// replaced file keeps the link.
std::string link_target(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target(real);
  std::free(real);
  return target;
}

void sync_directory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool lock_whole_file(int fd) {
  struct flock lock = whole_file_lock(F_WRLCK);
  return ::fcntl(fd, F_SETLK, &lock) == 0;
}

std::string new_file_name(const std::string& directory) {
  unsigned long long random = 0;
  if (::getrandom(&random, sizeof random, 0) != sizeof random) {
    random = static_cast<unsigned long long>(::getpid()) * 2654435761ULL ^
             static_cast<unsigned long long>(::time(nullptr));
  }
  // The random number in hexadecimal digits, the first the highest.
  constexpr int BITS_PER_DIGIT = 4;
  constexpr unsigned long long DIGIT_MASK = 0xf;
  char digits[NEW_FILE_DIGITS];
  for (std::size_t i = 0; i < NEW_FILE_DIGITS; ++i) {
    int shift = static_cast<int>(NEW_FILE_DIGITS - 1 - i) * BITS_PER_DIGIT;
    digits[i] = HEX_DIGITS[(random >> shift) & DIGIT_MASK];
  }
  std::string name;
  name.reserve(directory.size() + 1 + NEW_FILE_PREFIX.size() + NEW_FILE_DIGITS);
  name.append(directory).append(1, '/').append(NEW_FILE_PREFIX).append(digits, NEW_FILE_DIGITS);
  return name;
}

// Whether the file open as `fd` is one this system left: owned by this
// user, with no other name, and still the entry `path`.
bool left_by_this_system(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && opened.st_uid == ::geteuid() && opened.st_nlink == 1 &&
         ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

// Removes the new files of `directory` that no running program writes: each
// writer holds its file locked until the file has its name. Only a regular
// file under a name this system writes is ever opened, and only to see
// whose it is and whether its writer still holds it. A run does so once
// per directory, at its first write there: what a later write of the same
// run would find is left to the next run.
void remove_stale_new_files(const std::string& directory) {
  static std::vector<std::string> cleaned;
  if (std::find(cleaned.begin(), cleaned.end(), directory) != cleaned.end()) return;
  cleaned.push_back(directory);
  DirectoryEntries entries(directory);
  for (std::string_view name = entries.next(); !name.empty(); name = entries.next()) {
    if (!is_new_file_name(name)) continue;
    std::string path = directory + "/" + std::string(name);
    int fd = open_regular_file(path, O_RDWR | O_NOFOLLOW);
    if (fd < 0) continue;
    if (left_by_this_system(fd, path) && lock_whole_file(fd)) ::unlink(path.c_str());
    ::close(fd);
  }
}

// Who may do what with a file: its permission bits, and its owner and group
// where they are to be kept (-1: the writer's own).
struct FileRights {
  mode_t mode = 0;
  uid_t owner = static_cast<uid_t>(-1);
  gid_t group = static_cast<gid_t>(-1);
};

// The rights of the file at `path`, or those of a new file.
FileRights rights_to_keep(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileRights{new_file_mode()};
  return FileRights{static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

// A file being written in `directory`: without a name where the file system
// allows it, else under a new-file name; locked while this program holds it.
class NewFile {
 public:
  // `path` is the file that the new one becomes, as failures name it.
  NewFile(const std::string& directory, mode_t mode, const std::string& path)
      : directory_(directory), path_(path) {
    fd_ = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ < 0) open_named(mode);
    // Where the file system has no locks, no file is ever taken as stale.
    (void)lock_whole_file(fd_);
  }
  ~NewFile() {
    if (!named_.empty()) ::unlink(named_.c_str());
    if (fd_ >= 0) ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Writes `text` and gives the file `rights`. An owner or group that this
  // user may not give stays the writer's own; the bits are set after them,
  // as a change of owner clears some.
  void write(std::string_view text, const FileRights& rights, bool flush_to_disk,
             const std::string& path) {
    if (::fchown(fd_, rights.owner, rights.group) != 0) {
      // Not this user's to give: the file stays the writer's own.
    }
    if (!write_all(fd_, text) || ::fchmod(fd_, rights.mode) != 0 ||
        (flush_to_disk && ::fsync(fd_) != 0)) {
      fail_now("cannot write", path);
    }
  }

  // Gives the file the name `path`; false when that name is taken.
  bool link_as(const std::string& path) {
    int result = 0;
    if (named_.empty()) {
      std::string fd_path = "/proc/self/fd/" + std::to_string(fd_);
      result = ::linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
      if (result != 0 && errno != EEXIST) {
        result = ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
      }
    } else {
      result = ::link(named_.c_str(), path.c_str());
    }
    if (result == 0) return true;
    if (errno == EEXIST) return false;
    fail_now("cannot create", path);
  }

  // Moves the file to the name `path`, over the file there.
  void rename_as(const std::string& path) {
    if (named_.empty()) {
      for (int i = 0; named_.empty(); ++i) {
        std::string temp = new_file_name(directory_);
        if (link_as(temp)) named_ = temp;
        if (i == NAME_TRIES) fail_now("cannot create", path_);
      }
    }
    if (::rename(named_.c_str(), path.c_str()) != 0) fail_now("cannot replace", path);
    named_.clear();
  }

 private:
  void open_named(mode_t mode) {
    for (int i = 0; i < NAME_TRIES && fd_ < 0; ++i) {
      std::string temp = new_file_name(directory_);
      fd_ = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) named_ = temp;
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) fail_now("cannot create", path_);
  }

  // The named new file goes before the failure: a handler that ends the
  // program there runs no destructor. A new file has no name to be missing:
  // "No such file or directory" here is a missing directory, which no
  // message of the programs says, so the reason line is always written.
  [[noreturn]] void fail_now(std::string_view what, const std::string& subject) {
    int error = errno;
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
    fail_operation_because(what, subject, failure_reason(error));
  }

  std::string directory_;
  std::string path_;
  std::string named_;
  int fd_ = -1;
};

}  // namespace

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void replace_file_whole(const std::string& name, std::string_view text, bool flush_to_disk) {
  std::string path = link_target(name);
  std::string directory = directory_of(path);
  remove_stale_new_files(directory);
  FileRights rights = rights_to_keep(path);
  NewFile file(directory, rights.mode & new_file_mode(), path);
  file.write(text, rights, flush_to_disk, path);
  file.rename_as(path);
  if (flush_to_disk) sync_directory(directory);
}

bool create_file_whole(const std::string& path, std::string_view text) {
  std::string directory = directory_of(path);
  remove_stale_new_files(directory);
  FileRights rights{new_file_mode()};
  NewFile file(directory, rights.mode, path);
  file.write(text, rights, false, path);
  return file.link_as(path);
}

bool remove_file_whole(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return errno == ENOENT;
  sync_directory(directory_of(path));
  return true;
}

void replace_with_private_file(const std::string& path, mode_t mode, uid_t owner) {
  std::string directory = directory_of(path);
  FileRights rights{mode, owner};
  NewFile file(directory, mode, path);
  file.write("", rights, false, path);
  file.rename_as(path);
}

}  // namespace kw
