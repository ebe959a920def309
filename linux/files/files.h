// Files under the file-name rules, written as given, with whole-file
// advisory locks.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/file_text.h"
#include "common/platform.h"
#include "linux/process/failure.h"

namespace kw {

class LinuxInputFile : public InputFile {
 public:
  // Opens a regular file read-only (any other kind fails like a missing
  // file, and no open waits for a writer); the descriptor stays open for the
  // lock.
  explicit LinuxInputFile(const std::string& path);
  // Takes over `fd`, open on the file at `path`, and reads it from its start.
  LinuxInputFile(int fd, std::string path);
  ~LinuxInputFile() override;
  LinuxInputFile(const LinuxInputFile&) = delete;
  LinuxInputFile& operator=(const LinuxInputFile&) = delete;

  std::string_view read_chunk() override;
  // A shared lock: the file is open for reading only, so it keeps out
  // writers, and is refused while another program writes it.
  void lock_file() override;
  void unlock_file() override;

 private:
  static constexpr std::size_t CHUNK_SIZE = 4096;
  std::string path_;
  int fd_ = -1;
  char chunk_[CHUNK_SIZE];
};

class LinuxFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> open_for_reading(std::string_view name) override;
  bool file_exists(std::string_view name) override;
  bool create_file(std::string_view name, std::string_view text) override;
  void replace_file(std::string_view name, std::string_view text) override;
  void append_to_file(std::string_view name, std::string_view text) override;
  void remove_file(std::string_view name) override;
  bool same_file(std::string_view a, std::string_view b) override;
};

// The permission bits a new file is created with, before the umask: others
// may read it at most (a replaced file keeps the bits of the old one).
inline constexpr mode_t NEW_FILE_MODE = 0644;

// A lock of the whole file, of `type` (F_RDLCK, F_WRLCK or F_UNLCK).
struct flock whole_file_lock(short type);

// Opens the file at `path` (already resolved) with `flags`, only when it is
// a regular file: -1 with errno set otherwise (NOT_A_REGULAR_FILE for
// another kind, ELOOP for a symbolic link with O_NOFOLLOW). The file is
// tested before it is opened, through a descriptor that opens nothing, so
// no device and no FIFO is ever opened, even one swapped in meanwhile; the
// open never waits. With O_CREAT a missing file is created with `mode`
// (before the umask), never by opening what a symbolic link leads to.
int open_regular_file(const std::string& path, int flags, mode_t mode = NEW_FILE_MODE);

// The same of the open file `fd` (named `path`), which is closed afterwards,
// for a file that the platform itself reads (a clock file): a read that
// fails is a last-resort error, PlatformError, whatever handler is in force.
std::string read_at_most_or_give_up(int fd, const std::string& path, std::size_t limit);

}  // namespace kw
