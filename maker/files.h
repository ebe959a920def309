// The maker's files: an installed event file read whole, and the files it
// writes, which appear whole and all together or not at all.
#pragma once

#include <time.h>

#include <optional>
#include <string>
#include <vector>

namespace kw::maker {

struct FileText {
  std::string path;
  std::string text;
};

// Writes every file of `files`, all or none. A name that is a symbolic link
// writes the file it leads to, and an existing file keeps its permission
// bits. Each text is written and flushed in a file without a name first;
// only when every one is written do they take their names, each replacing
// its old file in one step. A name that fails then takes the earlier ones
// back. The signals that end a run from outside wait until this is done, so
// such a kill leaves the old files or the new ones and no temporary file; a
// kill that cannot wait (SIGKILL) may leave a temporary file, which the next
// run that writes into the directory removes. Throws a Refusal when it
// cannot write them.
void write_files_whole(const std::vector<FileText>& files);

// Makes the directory `path` and every missing directory above it, each
// with mode 0755 whatever the umask, as `install -d` does; directories that
// exist are kept as they are. Throws a Refusal when one cannot be made or a
// name on the way is no directory.
void make_directories(const std::string& path);

// The whole file at `path`; throws a Refusal when it cannot be read.
std::string read_file(const std::string& path);

// The whole regular file at `path`, and when it was last written; nothing
// when there is none or it cannot be read.
struct ReadFile {
  std::string text;
  struct timespec written;
};
std::optional<ReadFile> read_file_if_there(const std::string& path);

// The directory the date library reads its compiled zone files from, and
// a zone's file there.
inline constexpr const char* SYSTEM_ZONE_DIR = "/usr/share/zoneinfo";
std::string zone_file_path(const std::string& zone);

// When the file at `path` (a link followed) last changed, its name and
// permissions included; nothing when there is none.
std::optional<struct timespec> last_change_of(const std::string& path);

}  // namespace kw::maker
