#include "linux/clocks/kernel_clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/timex.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "common/civil_days.h"
#include "common/error_path.h"
#include "linux/clocks/broken_down_time.h"
#include "linux/files/files.h"
#include "linux/files/whole_files.h"
#include "linux/process/failure.h"
#include "linux/process/linux_platform.h"

namespace kw {

namespace {

constexpr long NANOSECONDS_PER_HUNDREDTH = 10'000'000;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MINUTES_PER_HOUR = 60;
constexpr int SECONDS_PER_HOUR = SECONDS_PER_MINUTE * MINUTES_PER_HOUR;
constexpr long NANOSECONDS_PER_SECOND = 1'000'000'000;
constexpr long HALF_SECOND_NANOSECONDS = NANOSECONDS_PER_SECOND / 2;
constexpr std::string_view SYNCHRONIZED_LINE = "synchronized";
constexpr std::string_view KERNEL_OFFSET_WORD = "kernel-offset ";
// systemd-timesyncd makes this file once it has synchronised the system
// clock; it leaves the kernel's STA_UNSYNC set where the RTC is kept in
// local time, so the kernel alone does not say it.
constexpr const char* TIMESYNC_FILE = "/run/systemd/timesync/synchronized";
// The file that stands in for it in tests.
constexpr const char* TIMESYNC_VARIABLE = "KRONWAVE_TIMESYNC";
// A clock line and a few more; the rest is never read.
constexpr std::size_t SYSTEM_CLOCK_FILE_MOST_BYTES = 64 * 1024;

struct timespec real_utc_now() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::string_view without_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

// Calls `each` with every line of `lines` (each ended by "\n").
template <typename Each>
void for_each_line(std::string_view lines, Each each) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    each(lines.substr(0, end));
    lines.remove_prefix(end + 1);
  }
}

// Whether systemd-timesyncd reports the clock as synchronised: its file, or
// the one that KRONWAVE_TIMESYNC names, exists. With `real_file_too` false
// (the system clock is itself a stand-in) only a file named is looked at.
bool timesync_reports_synchronized(bool real_file_too) {
  const char* named = std::getenv(TIMESYNC_VARIABLE);
  const char* file = named != nullptr && *named != '\0' ? named : nullptr;
  if (file == nullptr && real_file_too) file = TIMESYNC_FILE;
  return file != nullptr && ::access(file, F_OK) == 0;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

// UTC is counted in days and seconds of the day, without the C library's
// zone (whose first use reads the zone file).
ClockInstant utc_instant_of(const struct timespec& utc) {
  long long days = utc.tv_sec / SECONDS_PER_CIVIL_DAY;
  long long second_of_day = utc.tv_sec % SECONDS_PER_CIVIL_DAY;
  if (second_of_day < 0) {
    --days;
    second_of_day += SECONDS_PER_CIVIL_DAY;
  }
  int seconds = static_cast<int>(second_of_day);
  ClockInstant instant;
  instant.date = civil_from_days(days);
  instant.time = {seconds / SECONDS_PER_HOUR, seconds / SECONDS_PER_MINUTE % MINUTES_PER_HOUR,
                  seconds % SECONDS_PER_MINUTE};
  instant.hundredths = static_cast<int>(utc.tv_nsec / NANOSECONDS_PER_HUNDREDTH);
  return instant;
}

struct timespec utc_of(const ClockInstant& instant) {
  struct timespec utc {};
  utc.tv_sec =
      static_cast<time_t>(days_from_civil(instant.date.year, instant.date.month, instant.date.day) *
                              SECONDS_PER_CIVIL_DAY +
                          instant.time.hour * SECONDS_PER_HOUR +
                          instant.time.minute * SECONDS_PER_MINUTE + instant.time.second);
  utc.tv_nsec = instant.hundredths * NANOSECONDS_PER_HUNDREDTH;
  return utc;
}

struct timespec RealKernelClock::utc_now() {
  return real_utc_now();
}

void RealKernelClock::set_utc(const struct timespec& utc) {
  if (clock_settime(CLOCK_REALTIME, &utc) != 0) {
    fail_operation("cannot set", "the system clock", errno);
  }
}

// chrony and ntpd report it through the kernel, timesyncd through its file.
bool RealKernelClock::synchronized() {
  return kernel_writes_rtc() || timesync_reports_synchronized(true);
}

bool RealKernelClock::kernel_writes_rtc() {
  struct timex state {};
  return ::adjtimex(&state) != -1 && (state.status & STA_UNSYNC) == 0;
}

// The C library's gettimeofday no longer gives the zone; the kernel's call
// still does.
std::optional<int> RealKernelClock::zone_offset() {
#ifdef SYS_gettimeofday
  struct timezone zone {};
  if (::syscall(SYS_gettimeofday, nullptr, &zone) == 0) return zone.tz_minuteswest;
#endif
  return std::nullopt;
}

void RealKernelClock::set_zone_offset(int minutes_west) {
  struct timezone zone {};
  zone.tz_minuteswest = minutes_west;
  if (::settimeofday(nullptr, &zone) != 0) {
    fail_operation("cannot set", "the kernel's time zone", errno);
  }
}

KernelClockFile::KernelClockFile(std::string path) : path_(std::move(path)) {
  read();
}

bool KernelClockFile::FileState::operator==(const FileState& other) const {
  auto same_time = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return device == other.device && inode == other.inode && size == other.size &&
         same_time(modified, other.modified) && same_time(changed, other.changed);
}

// A file changed within the tick of the file system's clock that is still
// running may change again under the same times: only a file last changed
// before it is kept. Every change after that gets a later change time.
KernelClockFile::Content KernelClockFile::read() const {
  struct timespec tick {};
  clock_gettime(CLOCK_REALTIME_COARSE, &tick);
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    kept_.reset();
    return read_file();
  }
  FileState state{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  if (kept_ && kept_->first == state) return kept_->second;
  Content content = read_file();
  if (earlier(info.st_ctim, tick)) {
    kept_.emplace(state, content);
  } else {
    kept_.reset();
  }
  return content;
}

KernelClockFile::Content KernelClockFile::read_file() const {
  Content content;
  int fd = open_regular_file(path_, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return content;
    throw PlatformError("the system clock file " + path_ +
                        " cannot be read: " + failure_reason(errno));
  }
  std::string text = read_at_most_or_give_up(fd, path_, SYSTEM_CLOCK_FILE_MOST_BYTES);
  auto clock = parse_clock_file(text);
  if (!clock) {
    throw PlatformError("the system clock file " + path_ +
                        " cannot be understood: its first line must be " +
                        std::string(CLOCK_FILE_FORMS));
  }
  content.clock = *clock;
  std::size_t second_line = text.find('\n');
  if (second_line != std::string::npos) {
    content.other_lines = text.substr(second_line + 1);
    if (!content.other_lines.empty() && content.other_lines.back() != '\n') {
      content.other_lines += '\n';
    }
  }
  return content;
}

void KernelClockFile::write(const Content& content) {
  kept_.reset();
  replace_file_whole(path_, clock_file_text(content.clock) + content.other_lines, false);
}

struct timespec KernelClockFile::utc_now() {
  ClockFileLine clock = read().clock;
  if (clock.kind == ClockFileLine::Kind::stopped) return utc_of(clock.instant);
  struct timespec now = real_utc_now();
  now.tv_sec += static_cast<time_t>(clock.offset_seconds);
  return now;
}

void KernelClockFile::set_utc(const struct timespec& utc) {
  Content content = read();
  if (content.clock.kind == ClockFileLine::Kind::stopped) {
    content.clock.instant = utc_instant_of(utc);
  } else {
    // Whole seconds of offset, the nearest to the wanted one.
    struct timespec now = real_utc_now();
    long long seconds = static_cast<long long>(utc.tv_sec - now.tv_sec);
    long nanoseconds = utc.tv_nsec - now.tv_nsec;
    if (nanoseconds >= HALF_SECOND_NANOSECONDS) ++seconds;
    if (nanoseconds < -HALF_SECOND_NANOSECONDS) --seconds;
    content.clock.offset_seconds = seconds;
  }
  write(content);
}

bool KernelClockFile::synchronized() {
  return kernel_writes_rtc() || timesync_reports_synchronized(false);
}

bool KernelClockFile::kernel_writes_rtc() {
  bool found = false;
  for_each_line(read().other_lines, [&found](std::string_view line) {
    if (without_line_end(line) == SYNCHRONIZED_LINE) found = true;
  });
  return found;
}

void KernelClockFile::set_zone_offset(int minutes_west) {
  Content content = read();
  std::string offset_line = std::string(KERNEL_OFFSET_WORD) + std::to_string(minutes_west) + "\n";
  std::string lines;
  bool replaced = false;
  for_each_line(content.other_lines, [&](std::string_view line) {
    if (line.substr(0, KERNEL_OFFSET_WORD.size()) != KERNEL_OFFSET_WORD) {
      lines.append(line).append("\n");
    } else if (!replaced) {
      lines += offset_line;
      replaced = true;
    }
  });
  if (!replaced) lines += offset_line;
  content.other_lines = lines;
  write(content);
}

std::optional<int> KernelClockFile::zone_offset() {
  std::optional<int> offset;
  for_each_line(read().other_lines, [&offset](std::string_view line) {
    if (offset || !line.starts_with(KERNEL_OFFSET_WORD)) return;
    std::string_view number = without_line_end(line.substr(KERNEL_OFFSET_WORD.size()));
    int value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size()) offset = value;
  });
  return offset;
}

std::unique_ptr<KernelClock> make_kernel_clock(const char* file) {
  if (file == nullptr || *file == '\0') return std::make_unique<RealKernelClock>();
  return std::make_unique<KernelClockFile>(file);
}

}  // namespace kw
