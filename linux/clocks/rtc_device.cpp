#include "linux/clocks/rtc_device.h"

#include <fcntl.h>
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "common/civil_days.h"
#include "linux/clocks/broken_down_time.h"
#include "linux/process/failure.h"

namespace kw {

namespace {

constexpr const char* USUAL_DEVICE = "/dev/rtc";
constexpr const char* FIRST_NUMBERED_DEVICE = "/dev/rtc0";
constexpr std::string_view USUAL_DEVICES = "/dev/rtc or /dev/rtc0";
constexpr std::string_view NOT_AN_RTC = "not an RTC";
constexpr std::string_view NO_VALID_TIME =
    "the RTC holds no valid time; set it with kronwave /DD and /HM";
constexpr std::string_view CANNOT_READ = "cannot read";
constexpr std::string_view CANNOT_SET = "cannot set";
// A busy device (another program has it open) is tried again this long.
constexpr std::chrono::seconds BUSY_DEVICE_PATIENCE{1};
constexpr std::chrono::milliseconds BUSY_DEVICE_PAUSE{20};

std::string rtc_named(std::string_view path) {
  return "the RTC " + std::string(path);
}

// Never waits for a writer (a FIFO named as the device) and never becomes
// the controlling terminal; the RTC calls do not block either way.
int open_for_ioctl(const char* path) {
  return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

ClockInstant instant_read(const struct rtc_time& fields) {
  struct tm calendar {};
  calendar.tm_year = fields.tm_year;
  calendar.tm_mon = fields.tm_mon;
  calendar.tm_mday = fields.tm_mday;
  calendar.tm_hour = fields.tm_hour;
  calendar.tm_min = fields.tm_min;
  calendar.tm_sec = fields.tm_sec;
  return instant_of(calendar, 0);
}

// The weekday and the day of the year are filled in as well: some RTCs keep
// them.
struct rtc_time rtc_fields_of(const ClockInstant& instant) {
  struct tm calendar = broken_down_of(instant);
  const CalendarDate& date = instant.date;
  return {calendar.tm_sec,
          calendar.tm_min,
          calendar.tm_hour,
          calendar.tm_mday,
          calendar.tm_mon,
          calendar.tm_year,
          weekday_of_days(days_from_civil(date.year, date.month, date.day)),
          day_of_year(date),
          0};
}

}  // namespace

// An open device, closed when it goes; errno stays as the call left it.
class RtcDevice::Opened {
 public:
  Opened(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~Opened() {
    int error = errno;
    ::close(fd_);
    errno = error;
  }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  // Makes the call; 0, or the error it failed with.
  int try_call(unsigned long request, struct rtc_time* fields) const {
    return ::ioctl(fd_, request, fields) == 0 ? 0 : errno;
  }
  // Makes the call; a failure adds its reason line and goes to the error
  // path in force. A device that does not know the call is no RTC; an RTC
  // whose fields hold no valid time (its battery died) answers a read with
  // EINVAL.
  void call(unsigned long request, struct rtc_time* fields, std::string_view what) const {
    fail_on(try_call(request, fields), request, what);
  }
  void fail_on(int error, unsigned long request, std::string_view what) const {
    if (error == 0) return;
    std::string_view reason = NOT_AN_RTC;
    std::string system_reason;
    if (error == EINVAL && request == RTC_RD_TIME) {
      reason = NO_VALID_TIME;
    } else if (error != ENOTTY && error != EINVAL) {
      system_reason = failure_reason(error);
      reason = system_reason;
    }
    fail_operation_because(what, rtc_named(path_), reason);
  }

 private:
  int fd_;
  std::string path_;
};

RtcDevice::RtcDevice(std::string path) : path_(std::move(path)) {}

std::string RtcDevice::name() const {
  return rtc_named(path_.empty() ? USUAL_DEVICES : std::string_view(path_));
}

// Opens the device named, or the usual one; a busy device is tried again for
// up to a second.
RtcDevice::Opened RtcDevice::open_device(std::string_view what) const {
  auto give_up_at = std::chrono::steady_clock::now() + BUSY_DEVICE_PATIENCE;
  for (;;) {
    const char* path = path_.empty() ? USUAL_DEVICE : path_.c_str();
    int fd = open_for_ioctl(path);
    if (fd < 0 && errno == ENOENT && path_.empty()) {
      path = FIRST_NUMBERED_DEVICE;
      fd = open_for_ioctl(path);
    }
    if (fd >= 0) return Opened(fd, path);
    if (errno != EBUSY || std::chrono::steady_clock::now() >= give_up_at) {
      // Where neither usual device exists, the message names both.
      std::string device = errno == ENOENT ? name() : rtc_named(path);
      fail_operation_because(what, device, failure_reason(errno));
    }
    std::this_thread::sleep_for(BUSY_DEVICE_PAUSE);
  }
}

ClockInstant RtcDevice::read_fields() const {
  struct rtc_time fields {};
  open_device(CANNOT_READ).call(RTC_RD_TIME, &fields, CANNOT_READ);
  return instant_read(fields);
}

std::optional<ClockInstant> RtcDevice::read_valid_fields() const {
  struct rtc_time fields {};
  Opened device = open_device(CANNOT_READ);
  int error = device.try_call(RTC_RD_TIME, &fields);
  if (error == EINVAL) return std::nullopt;
  device.fail_on(error, RTC_RD_TIME, CANNOT_READ);
  return instant_read(fields);
}

void RtcDevice::set_fields(const ClockInstant& instant) const {
  struct rtc_time fields = rtc_fields_of(instant);
  open_device(CANNOT_SET).call(RTC_SET_TIME, &fields, CANNOT_SET);
}

}  // namespace kw
