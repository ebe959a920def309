// rtc_probe PATH STEP...: makes RTC calls on PATH and prints one line for
// each step, with the errno name where a call fails. The steps:
//   open | open-sys | openat2   open PATH (through the C library's open, the
//                               open call itself, openat2) and keep it
//   read                        RTC_RD_TIME on the last descriptor kept
//   set YYYY-MM-DDTHH:MM:SS     RTC_SET_TIME with these fields, unchecked
//   unknown                     an ioctl that no RTC knows
//   fionread                    FIONREAD (bytes left to read)
//   close                       close the last descriptor kept
//   wait                        print "waiting" and wait for a signal
//   exit N                      exit with status N
#include <fcntl.h>
#include <linux/openat2.h>
#include <linux/rtc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int TM_YEAR_BASE = 1900;
// No RTC driver answers this request.
constexpr unsigned long UNKNOWN_REQUEST = _IOR('p', 0x7f, int);

void report(const std::string& step, int result) {
  if (result < 0) {
    std::printf("%s %s\n", step.c_str(), ::strerrorname_np(errno));
  } else {
    std::printf("%s ok\n", step.c_str());
  }
}

int open_path(const std::string& how, const char* path) {
  if (how == "open-sys") return static_cast<int>(::syscall(SYS_open, path, O_RDONLY | O_CLOEXEC));
  if (how == "openat2") {
    open_how flags{};
    flags.flags = O_RDONLY | O_CLOEXEC;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path, &flags, sizeof flags));
  }
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

void read_time(int fd) {
  rtc_time time{};
  if (::ioctl(fd, RTC_RD_TIME, &time) < 0) return report("read", -1);
  std::printf("read %04d-%02d-%02d %02d:%02d:%02d wday %d yday %d isdst %d\n",
              time.tm_year + TM_YEAR_BASE, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min,
              time.tm_sec, time.tm_wday, time.tm_yday, time.tm_isdst);
}

void set_time(int fd, const char* fields) {
  rtc_time time{};
  if (std::sscanf(fields, "%d-%d-%dT%d:%d:%d", &time.tm_year, &time.tm_mon, &time.tm_mday,
                  &time.tm_hour, &time.tm_min, &time.tm_sec) != 6) {
    std::fprintf(stderr, "rtc_probe: bad fields %s\n", fields);
    std::exit(2);
  }
  time.tm_year -= TM_YEAR_BASE;
  time.tm_mon -= 1;
  report("set", ::ioctl(fd, RTC_SET_TIME, &time));
}

void bytes_left(int fd) {
  int count = 0;
  if (::ioctl(fd, FIONREAD, &count) < 0) return report("fionread", -1);
  std::printf("fionread %d\n", count);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 2) {
    std::fprintf(stderr, "usage: rtc_probe PATH STEP...\n");
    return 2;
  }
  const char* path = argv[1];
  std::vector<int> kept;
  auto last = [&kept] { return kept.empty() ? -1 : kept.back(); };
  for (int i = 2; i < argc; ++i) {
    std::string step = argv[i];
    bool has_value = i + 1 < argc;
    if (step == "open" || step == "open-sys" || step == "openat2") {
      int fd = open_path(step, path);
      if (fd >= 0) kept.push_back(fd);
      report(step, fd);
    } else if (step == "read") {
      read_time(last());
    } else if (step == "set" && has_value) {
      set_time(last(), argv[++i]);
    } else if (step == "unknown") {
      int value = 0;
      report(step, ::ioctl(last(), UNKNOWN_REQUEST, &value));
    } else if (step == "fionread") {
      bytes_left(last());
    } else if (step == "close") {
      report(step, ::close(last()));
      if (!kept.empty()) kept.pop_back();
    } else if (step == "wait") {
      std::printf("waiting\n");
      ::pause();
    } else if (step == "exit" && has_value) {
      return std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "rtc_probe: unknown step %s\n", step.c_str());
      return 2;
    }
  }
  return 0;
}
