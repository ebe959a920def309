#include "maker/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string_view>

#include "maker/refusal.h"

namespace kw::maker {

namespace {

// A file being written has a name only where the file system cannot keep
// it without one, and while it takes its place: the prefix and six letters
// or digits, as earlier versions named it too.
constexpr std::string_view TEMPORARY_PREFIX = ".kronwave-krw-";
constexpr std::size_t TEMPORARY_SUFFIX_LENGTH = 6;
constexpr std::string_view TEMPORARY_SUFFIX_CHARS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int NAME_TRIES = 100;

// A new event file is read by everyone and written by its owner only, also
// under a umask that would grant more.
constexpr mode_t NEW_FILE_MODE = 0644;
// A directory the maker makes is searched and read by everyone, as
// `install -d` makes it.
constexpr mode_t NEW_DIRECTORY_MODE = 0755;
constexpr mode_t PERMISSION_BITS = 07777;

// The signals by which a run is ended from outside.
constexpr int ENDING_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

std::string system_reason() {
  return std::strerror(errno);
}

// A file that cannot be read or written ends the run like bad arguments.
[[noreturn]] void refuse_file(const char* doing, const std::string& path,
                              const std::string& reason) {
  throw Refusal(ExitStatus::not_understood,
                std::string("cannot ") + doing + " " + path + ": " + reason);
}

[[noreturn]] void refuse_write(const std::string& path) {
  refuse_file("write", path, system_reason());
}

bool is_temporary_name(std::string_view name) {
  if (!name.starts_with(TEMPORARY_PREFIX) ||
      name.size() != TEMPORARY_PREFIX.size() + TEMPORARY_SUFFIX_LENGTH) {
    return false;
  }
  return name.substr(TEMPORARY_PREFIX.size()).find_first_not_of(TEMPORARY_SUFFIX_CHARS) ==
         std::string_view::npos;
}

std::string temporary_name(const std::string& directory) {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, TEMPORARY_SUFFIX_CHARS.size() - 1);
  std::string name = directory + "/" + std::string(TEMPORARY_PREFIX);
  for (std::size_t i = 0; i < TEMPORARY_SUFFIX_LENGTH; ++i) {
    name += TEMPORARY_SUFFIX_CHARS[pick(random)];
  }
  return name;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that a name leads to: a symbolic link is followed, so that the
// link stays and the file it names is written.
std::string link_target(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : path;
}

std::string descriptor_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Removes the temporary file `name` of the directory `dir_fd` when a run of
// this user left it: a regular file of one link that no running writer
// holds locked. Nothing else is opened, so a device or a pipe of that name
// is never touched.
void remove_if_left_behind(int dir_fd, const char* name) {
  int path_fd = ::openat(dir_fd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (path_fd < 0) return;
  struct stat found {};
  bool left_behind = ::fstat(path_fd, &found) == 0 && S_ISREG(found.st_mode) &&
                     found.st_uid == ::geteuid() && found.st_nlink == 1;
  int fd = left_behind ? ::open(descriptor_path(path_fd).c_str(), O_RDONLY | O_CLOEXEC) : -1;
  ::close(path_fd);
  if (fd < 0) return;
  struct stat named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == found.st_dev &&
      named.st_ino == found.st_ino) {
    ::unlinkat(dir_fd, name, 0);
  }
  ::close(fd);
}

void remove_files_left_behind(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (is_temporary_name(entry->d_name)) remove_if_left_behind(::dirfd(dir), entry->d_name);
  }
  ::closedir(dir);
}

void sync_directory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The signals that end a run from outside wait while this value lives.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : ENDING_SIGNALS) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Where a file goes: the name as given (for messages) and the file it
// leads to.
struct Target {
  std::string given;
  std::string path;
  std::string directory;
};

Target target_of(const std::string& given) {
  std::string path = link_target(given);
  return {given, path, directory_of(path)};
}

// One new file: written without a name where the file system allows it,
// locked while this run holds it, then put in place of its target.
class NewFile {
 public:
  explicit NewFile(Target target) : target_(std::move(target)) {
    struct stat old {};
    if (::lstat(target_.path.c_str(), &old) == 0) {
      if (S_ISDIR(old.st_mode) || (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))) {
        refuse_file("write", target_.given, "not a regular file");
      }
      replaces_ = true;
    } else if (errno != ENOENT) {
      refuse_write(target_.given);
    }
    mode_ = kept_mode();
    fd_ = ::open(target_.directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_);
    if (fd_ < 0) open_named();
    // Where the file system has no locks, no file is ever taken as left behind.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
  }
  ~NewFile() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    ::close(fd_);
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void write(std::string_view text) {
    if (!write_all(fd_, text) || ::fchmod(fd_, mode_) != 0 || ::fsync(fd_) != 0) {
      refuse_write(target_.given);
    }
  }

  // Puts the file in place of its target in one step. An old file is
  // exchanged with it, so that it can be taken back, where the file system
  // can exchange two names; elsewhere it is replaced.
  void take_place() {
    if (temporary_.empty()) give_temporary_name();
    if (replaces_ && exchanged_with_old_file()) {
      placed_ = Placed::exchanged;
      return;
    }
    if (::rename(temporary_.c_str(), target_.path.c_str()) != 0) refuse_write(target_.given);
    temporary_.clear();
    placed_ = replaces_ ? Placed::replaced : Placed::created;
  }

  // Puts the old state back as far as it can: an exchanged old file returns,
  // a created file goes; a replaced file cannot be taken back.
  void take_back() {
    if (placed_ == Placed::exchanged) {
      ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.path.c_str(), RENAME_EXCHANGE);
    } else if (placed_ == Placed::created) {
      ::unlink(target_.path.c_str());
    }
  }

 private:
  enum class Placed { not_yet, exchanged, replaced, created };

  // The old file's permission bits, else those the umask gives a new file.
  mode_t kept_mode() const {
    struct stat old {};
    if (::stat(target_.path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      return old.st_mode & PERMISSION_BITS;
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    return NEW_FILE_MODE & ~mask;
  }

  // False where the file system cannot exchange two names, or the old file
  // has gone meanwhile.
  bool exchanged_with_old_file() {
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.path.c_str(),
                    RENAME_EXCHANGE) == 0) {
      return true;
    }
    if (errno == EINVAL || errno == ENOSYS || errno == ENOENT) return false;
    refuse_write(target_.given);
  }

  void open_named() {
    for (int i = 0; i < NAME_TRIES && fd_ < 0; ++i) {
      std::string name = temporary_name(target_.directory);
      fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
      if (fd_ >= 0) temporary_ = name;
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) refuse_write(target_.given);
  }

  void give_temporary_name() {
    for (int i = 0; i < NAME_TRIES && temporary_.empty(); ++i) {
      std::string name = temporary_name(target_.directory);
      int linked = ::linkat(AT_FDCWD, descriptor_path(fd_).c_str(), AT_FDCWD, name.c_str(),
                            AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno != EEXIST) {
        linked = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      }
      if (linked == 0) temporary_ = name;
      if (linked != 0 && errno != EEXIST) break;
    }
    if (temporary_.empty()) refuse_write(target_.given);
  }

  Target target_;
  bool replaces_ = false;
  mode_t mode_ = 0;
  int fd_ = -1;
  std::string temporary_;  // the file's name while it has one of its own
  Placed placed_ = Placed::not_yet;
};

}  // namespace

void write_files_whole(const std::vector<FileText>& files) {
  EndingSignalsHeld held;
  std::vector<Target> targets;
  std::set<std::string> directories;
  for (const FileText& file : files) {
    targets.push_back(target_of(file.path));
    directories.insert(targets.back().directory);
  }
  for (const std::string& directory : directories) remove_files_left_behind(directory);

  std::vector<std::unique_ptr<NewFile>> written;
  for (std::size_t i = 0; i < files.size(); ++i) {
    written.push_back(std::make_unique<NewFile>(targets[i]));
    written.back()->write(files[i].text);
  }
  for (std::size_t i = 0; i < written.size(); ++i) {
    try {
      written[i]->take_place();
    } catch (const Refusal&) {
      for (std::size_t j = i; j-- > 0;) written[j]->take_back();
      throw;
    }
  }
  for (const std::string& directory : directories) sync_directory(directory);
}

void make_directories(const std::string& path) {
  std::size_t end = 0;
  while (end != std::string::npos) {
    end = path.find('/', end + 1);
    std::string directory = path.substr(0, end);
    if (directory.empty() || directory.ends_with('/')) continue;
    if (::mkdir(directory.c_str(), NEW_DIRECTORY_MODE) == 0) {
      if (::chmod(directory.c_str(), NEW_DIRECTORY_MODE) != 0) {
        refuse_file("make directory", directory, system_reason());
      }
      continue;
    }
    struct stat found {};
    if (errno != EEXIST) refuse_file("make directory", directory, system_reason());
    if (::stat(directory.c_str(), &found) != 0) {
      refuse_file("make directory", directory, system_reason());
    }
    if (!S_ISDIR(found.st_mode)) refuse_file("make directory", directory, "not a directory");
  }
}

// Read through the descriptor alone: kronwave-krw's start reads it without
// the C++ library's streams and their locale.
std::optional<ReadFile> read_file_if_there(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status;
  std::optional<ReadFile> file;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // The bytes the file holds, in chunks.
    std::string text;
    char chunk[4096];
    std::size_t left = static_cast<std::size_t>(status.st_size);
    while (left > 0) {
      ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, left));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      text.append(chunk, static_cast<std::size_t>(got));
      left -= static_cast<std::size_t>(got);
    }
    if (left == 0) file = ReadFile{std::move(text), status.st_mtim};
  }
  ::close(fd);
  return file;
}

std::string zone_file_path(const std::string& zone) {
  return std::string(SYSTEM_ZONE_DIR) + "/" + zone;
}

std::optional<struct timespec> last_change_of(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_ctim;
}

std::string read_file(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) refuse_file("read", path, system_reason());
  if (!S_ISREG(status.st_mode)) refuse_file("read", path, "not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) refuse_file("read", path, system_reason());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) refuse_file("read", path, system_reason());
  return text.str();
}

}  // namespace kw::maker
