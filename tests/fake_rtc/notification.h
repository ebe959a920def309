// One system call of a served process, held until the supervisor answers
// it: its arguments, the caller's memory, and the answers.
#pragma once

#include <linux/seccomp.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kw::fake_rtc {

class Notification {
 public:
  // Waits for the next call; nothing when the caller is gone already.
  static std::optional<Notification> receive(int listener);

  long call() const { return data_.data.nr; }
  pid_t caller() const { return static_cast<pid_t>(data_.pid); }
  std::uint64_t argument(int n) const { return data_.data.args[n]; }
  // An int argument: the low 32 bits of the register.
  int int_argument(int n) const {
    return static_cast<int>(static_cast<std::uint32_t>(argument(n)));
  }

  // The caller's memory; false when the range cannot be copied.
  bool read(std::uint64_t address, void* buffer, std::size_t size) const;
  bool write(std::uint64_t address, const void* buffer, std::size_t size) const;
  // The NUL-terminated path at `address`; nothing when unreadable or too long.
  std::optional<std::string> read_path(std::uint64_t address) const;

  // True while the caller still waits in this call, so that what was read
  // from its memory and /proc belongs to it.
  bool still_valid() const;

  void answer_error(int error) const;
  void answer_success() const;
  // Lets the kernel carry the call out as the caller made it.
  void let_through() const;
  // Installs a duplicate of `fd` in the caller as the call's result and
  // returns its number there; -1 with errno set when that fails and no
  // answer was given.
  int answer_with_descriptor(int fd, unsigned descriptor_flags) const;

 private:
  Notification(int listener, const seccomp_notif& data) : listener_(listener), data_(data) {}
  void send(const seccomp_notif_resp& response) const;

  int listener_;
  seccomp_notif data_;
};

}  // namespace kw::fake_rtc
