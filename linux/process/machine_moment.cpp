#include "linux/process/machine_moment.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace kw {

namespace {

constexpr const char* BOOT_ID_FILE = "/proc/sys/kernel/random/boot_id";
constexpr const char* BOOT_ID_STAND_IN = "KRONWAVE_BOOT_ID";
// A boot id is 36 characters; a longer first line is no boot id.
constexpr std::size_t BOOT_ID_MOST_BYTES = 64;
constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;

// The first line of the boot id file; empty where it cannot be read, a boot
// that no record can be taken for.
std::string boot_id() {
  const char* stand_in = std::getenv(BOOT_ID_STAND_IN);
  const char* path = stand_in != nullptr && *stand_in != '\0' ? stand_in : BOOT_ID_FILE;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char bytes[BOOT_ID_MOST_BYTES];
  ssize_t got = ::read(fd, bytes, sizeof bytes);
  ::close(fd);
  if (got <= 0) return "";
  std::string id(bytes, static_cast<std::size_t>(got));
  std::size_t end = id.find('\n');
  if (end == std::string::npos && id.size() == BOOT_ID_MOST_BYTES) return "";
  return id.substr(0, end);
}

std::int64_t nanoseconds_of(clockid_t clock) {
  struct timespec now {};
  clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
}

}  // namespace

MachineMoment read_machine_moment() {
  MachineMoment moment;
  moment.boot = boot_id();
  moment.since_boot = nanoseconds_of(CLOCK_BOOTTIME);
  moment.system_clock = nanoseconds_of(CLOCK_REALTIME);
  return moment;
}

}  // namespace kw
