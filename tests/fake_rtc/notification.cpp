/*
 * Takes system calls held by a seccomp listener and answers them. A call comes in through receive,
 * and its pointer arguments are followed by copying from the caller's memory. It then gets one
 * answer: an error, a success, a descriptor or leave to go on. The call's id ties each answer and
 * validity check to that call.
 */
#include "tests/fake_rtc/notification.h"

#include <limits.h>
#include <sys/ioctl.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

namespace kw::fake_rtc {

namespace {

// Path bytes are copied in pieces that never cross a page boundary, so that
// a path ending just before an unmapped page is still read whole.
constexpr std::size_t PATH_PIECE = 4096;

}  // namespace

std::optional<Notification> Notification::receive(int listener) {
  // The kernel refuses a buffer that is not zeroed.
  seccomp_notif data{};
  if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &data) != 0) return std::nullopt;
  return Notification(listener, data);
}

bool Notification::read(std::uint64_t address, void* buffer, std::size_t size) const {
  iovec local{buffer, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  // A partial copy counts as a failure, so a true result means the whole range was read.
  return ::process_vm_readv(caller(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

bool Notification::write(std::uint64_t address, const void* buffer, std::size_t size) const {
  iovec local{const_cast<void*>(buffer), size};
  iovec remote{reinterpret_cast<void*>(address), size};
  return ::process_vm_writev(caller(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

std::optional<std::string> Notification::read_path(std::uint64_t address) const {
  std::string path;
  char piece[PATH_PIECE];
  while (path.size() < PATH_MAX) {
    // From address 8190 the first piece is 4096 - 4094 = 2 bytes; the next starts at 8192 and is a
    // full page.
    std::size_t size = PATH_PIECE - address % PATH_PIECE;
    if (!read(address, piece, size)) return std::nullopt;
    const void* end = std::memchr(piece, '\0', size);
    if (end != nullptr) return path.append(piece, static_cast<const char*>(end) - piece);
    path.append(piece, size);
    address += size;
  }
  return std::nullopt;
}

bool Notification::still_valid() const {
  // Asks by the call's id, since a pid can pass to another process once the caller is gone.
  return ::ioctl(listener_, SECCOMP_IOCTL_NOTIF_ID_VALID, &data_.id) == 0;
}

void Notification::send(const seccomp_notif_resp& response) const {
  // A caller killed meanwhile takes no answer; nothing is left to do then.
  (void)::ioctl(listener_, SECCOMP_IOCTL_NOTIF_SEND, &response);
}

void Notification::answer_error(int error) const {
  // The kernel takes the errno negated; the caller's C library turns it into -1 and errno.
  send({.id = data_.id, .val = 0, .error = -error, .flags = 0});
}

void Notification::answer_success() const {
  send({.id = data_.id, .val = 0, .error = 0, .flags = 0});
}

void Notification::let_through() const {
  // With this flag the kernel insists that val and error are zero.
  send({.id = data_.id, .val = 0, .error = 0, .flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE});
}

int Notification::answer_with_descriptor(int fd, unsigned descriptor_flags) const {
  // The SEND flag installs the descriptor and answers the call in one step, so no other answer may
  // follow a success. After a failure the call is still held and needs one. Without a flag that
  // fixes the number, newfd stays 0 and the kernel picks a free one.
  seccomp_notif_addfd add{.id = data_.id,
                          .flags = SECCOMP_ADDFD_FLAG_SEND,
                          .srcfd = static_cast<std::uint32_t>(fd),
                          .newfd = 0,
                          .newfd_flags = descriptor_flags};
  return ::ioctl(listener_, SECCOMP_IOCTL_NOTIF_ADDFD, &add);
}

}  // namespace kw::fake_rtc
