// Files under the file-name rules, written as given, with whole-file
// advisory locks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/platform.h"

namespace kw {

class LinuxInputFile : public InputFile {
 public:
  // Opens the file; the descriptor stays open for the lock.
  explicit LinuxInputFile(const std::string& path);
  ~LinuxInputFile() override;
  LinuxInputFile(const LinuxInputFile&) = delete;
  LinuxInputFile& operator=(const LinuxInputFile&) = delete;

  std::string_view contents() override;
  void lock_file() override;
  void unlock_file() override;

 private:
  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  bool read_ = false;
  std::string contents_;
};

class LinuxFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> open_for_reading(std::string_view name) override;
  bool file_exists(std::string_view name) override;
  void write_file(std::string_view name, std::string_view text) override;
  void replace_file(std::string_view name, std::string_view text) override;
  void append_to_file(std::string_view name, std::string_view text) override;
  void delete_file(std::string_view name) override;
  bool same_file(std::string_view a, std::string_view b) override;
};

// The whole contents of the file at `path` (already resolved); OperationFailed
// when it cannot be opened or read.
std::string read_whole_file(const std::string& path);

}  // namespace kw
