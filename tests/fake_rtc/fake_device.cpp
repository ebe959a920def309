/*
 * Answers a supervised program's open, ioctl and close calls the way a clock device would, giving
 * it a descriptor of /dev/null to hold. The state file is read anew for each open, read and set
 * and written back after a change, so the time and the busy count outlast the run. descriptors_
 * links open to the later calls: open adds an entry, ioctl serves only callers found there, and
 * close removes it. Entries are checked against the live process before they count, since a
 * descriptor can vanish without a close call.
 */
#include "tests/fake_rtc/fake_device.h"

#include <fcntl.h>
#include <linux/kcmp.h>
#include <linux/rtc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "tests/fake_rtc/rtc_state.h"
#include "tests/fake_rtc/say.h"

namespace kw::fake_rtc {

namespace {

using namespace std::chrono;

// What RTC_SET_TIME answers when the state or the command line refuses it:
// the kernel's answer to a caller without the right to set the clock.
constexpr int REFUSED_SET_ERROR = EACCES;
constexpr int TM_YEAR_BASE = 1900;
// 9999 - 1900 = 8099, the last year of four digits as tm_year counts it.
constexpr int LAST_TM_YEAR = 9999 - TM_YEAR_BASE;
constexpr int LAST_TM_MONTH = 11;

rtc_time rtc_time_of(const RtcFields& fields) {
  sys_days date = floor<days>(seconds_of(fields));
  sys_days new_year = year(fields.year) / January / 1;
  rtc_time time{};
  time.tm_sec = fields.second;
  time.tm_min = fields.minute;
  time.tm_hour = fields.hour;
  time.tm_mday = fields.day;
  time.tm_mon = fields.month - 1;
  time.tm_year = fields.year - TM_YEAR_BASE;
  time.tm_wday = static_cast<int>(weekday(date).c_encoding());
  // Counted from 0: 31 March 2024 is 31 + 29 + 30 = 90 days after 1 January.
  time.tm_yday = static_cast<int>((date - new_year).count());
  time.tm_isdst = 0;
  return time;
}

// The fields of `time` when they hold a real time; the week and year days
// and the summer time flag are not the RTC's and are ignored.
std::optional<RtcFields> fields_of(const rtc_time& time) {
  // These values come from the program's memory and may be any int. The ranges are checked before
  // the base and the 1 are added, so that neither sum can overflow.
  if (time.tm_year < 0 || time.tm_year > LAST_TM_YEAR || time.tm_mon < 0 ||
      time.tm_mon > LAST_TM_MONTH) {
    return std::nullopt;
  }
  RtcFields fields{time.tm_year + TM_YEAR_BASE,
                   time.tm_mon + 1,
                   time.tm_mday,
                   time.tm_hour,
                   time.tm_min,
                   time.tm_sec};
  if (!holds_real_time(fields)) return std::nullopt;
  return fields;
}

// Turns a state file that can't be read into an empty result, which the callers answer with EIO;
// the supervisor itself goes on.
std::optional<RtcState> state_of(const std::string& path) {
  try {
    return read_rtc_state(path);
  } catch (const std::runtime_error& fault) {
    say(fault.what());
    return std::nullopt;
  }
}

bool saved(const std::string& path, const RtcState& state) {
  try {
    write_rtc_state(path, state);
    return true;
  } catch (const std::runtime_error& fault) {
    say(fault.what());
    return false;
  }
}

}  // namespace

void FakeDevice::open(const Notification& call, unsigned open_flags) {
  std::optional<RtcState> state = state_of(state_path_);
  if (!state) return call.answer_error(EIO);
  // The count goes down in the file, one for each refused open: with 2, two opens get EBUSY and
  // the third goes on. If the new count can't be saved the answer is EIO.
  if (state->busy > 0) {
    --state->busy;
    return call.answer_error(saved(state_path_, *state) ? EBUSY : EIO);
  }
  if (is_open()) return call.answer_error(EBUSY);
  // Each open makes an open file of its own, kept here as well as in the caller, so that
  // still_holds can tell this one from any other /dev/null.
  UniqueFd own(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (own.get() < 0) return call.answer_error(errno);
  int fd = call.answer_with_descriptor(own.get(), open_flags & O_CLOEXEC);
  if (fd >= 0) {
    // The entry is made only once the caller has its descriptor number, since that number is half
    // of the key. After a failure, ENOENT alone is left without a further answer.
    descriptors_.emplace(Holder{call.caller(), fd}, std::move(own));
  } else if (errno != ENOENT) {
    call.answer_error(errno);
  }
}

bool FakeDevice::ioctl(const Notification& call, int fd, unsigned request, std::uint64_t argument) {
  if (!holds({call.caller(), fd})) return false;
  if (request == RTC_RD_TIME) {
    read_time(call, argument);
  } else if (request == RTC_SET_TIME) {
    set_time(call, argument);
  } else {
    call.answer_error(ENOTTY);
  }
  return true;
}

void FakeDevice::close(pid_t process, int fd) {
  // Erasing a key that isn't there does nothing, so closes of ordinary files can come here too.
  descriptors_.erase({process, fd});
}

void FakeDevice::read_time(const Notification& call, std::uint64_t address) {
  std::optional<RtcState> state = state_of(state_path_);
  if (!state) return call.answer_error(EIO);
  // What an RTC driver answers for fields that hold no valid time.
  if (state->no_valid_time) return call.answer_error(EINVAL);
  rtc_time time = rtc_time_of(fields_at(*state, system_clock::now()));
  // A call that is no longer valid gets neither a write into its memory nor an answer.
  if (!call.still_valid()) return;
  if (!call.write(address, &time, sizeof time)) return call.answer_error(EFAULT);
  call.answer_success();
}

void FakeDevice::set_time(const Notification& call, std::uint64_t address) {
  std::optional<RtcState> state = state_of(state_path_);
  if (!state) return call.answer_error(EIO);
  // Refusal comes before the argument is read, so even a bad address or an impossible date gets
  // this answer.
  if (refuse_set_ || state->refuse_set) return call.answer_error(REFUSED_SET_ERROR);
  rtc_time time{};
  if (!call.read(address, &time, sizeof time)) return call.answer_error(EFAULT);
  if (!call.still_valid()) return;
  std::optional<RtcFields> fields = fields_of(time);
  if (!fields) return call.answer_error(EINVAL);
  // The fields and the moment they were set belong together: later reads advance the one by the
  // time passed since the other. A successful set also ends the state of no valid time.
  state->fields = *fields;
  state->since = system_clock::now();
  state->no_valid_time = false;
  // The program hears of success only after the new time is in the file.
  if (!saved(state_path_, *state)) return call.answer_error(EIO);
  call.answer_success();
}

bool FakeDevice::is_open() {
  // Stale entries are dropped first; otherwise a program that ended without closing would keep the
  // device busy for good.
  std::erase_if(descriptors_,
                [this](const auto& entry) { return !still_holds(entry.first, entry.second); });
  return !descriptors_.empty();
}

bool FakeDevice::holds(const Holder& holder) {
  auto entry = descriptors_.find(holder);
  if (entry == descriptors_.end()) return false;
  if (still_holds(holder, entry->second)) return true;
  descriptors_.erase(entry);
  return false;
}

// A process that ended, or closed the descriptor without a close call (at an
// exec, say), holds it no more; its number may name another file by now.
bool FakeDevice::still_holds(const Holder& holder, const UniqueFd& own) const {
  // kcmp gives 0 when both descriptors refer to the same open file, a positive number when they
  // differ, and -1 when the process or its descriptor is gone. On a kernel without kcmp the entry
  // is taken at its word.
  long same = ::syscall(SYS_kcmp, ::getpid(), holder.first, KCMP_FILE, own.get(), holder.second);
  return same == 0 || (same < 0 && errno == ENOSYS);
}

}  // namespace kw::fake_rtc
