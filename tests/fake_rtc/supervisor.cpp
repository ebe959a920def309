/*
 * Answers the system calls that a program and its descendants have held up, so that opens of the
 * configured paths reach a fake device while the machine's own clocks look absent. One loop polls
 * a signal descriptor and the listener; each received call is answered from the fake device,
 * refused, or left to the kernel. An open is first turned into an absolute path, which decides
 * between these three. One FakeDevice serves the whole run, and the loop ends when the program is
 * reaped or poll fails.
 */
#include "tests/fake_rtc/supervisor.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tests/fake_rtc/fake_device.h"
#include "tests/fake_rtc/notification.h"
#include "tests/fake_rtc/say.h"
#include "tests/fake_rtc/unique_fd.h"

namespace kw::fake_rtc {

namespace {

namespace fs = std::filesystem;

// Every RTC of the machine is named so; no served process reaches one.
constexpr std::string_view REAL_RTC_PREFIX = "/dev/rtc";
constexpr int EXIT_BY_SIGNAL_BASE = 128;
// The flags that creat() opens with.
constexpr unsigned CREAT_FLAGS = O_CREAT | O_WRONLY | O_TRUNC;

enum class Opened { fake_device, real_rtc, other_file };

// The path as an absolute, lexically normal one: a relative path is taken
// from the caller's current directory or from its directory descriptor.
std::optional<std::string> absolute_path(const Notification& call, int directory,
                                         const std::string& path) {
  // Normalising lets the text compare equal to the paths in Setup: "/dev/../dev/rtc0" becomes
  // "/dev/rtc0".
  if (path.starts_with('/')) return fs::path(path).lexically_normal().string();
  std::string process = "/proc/" + std::to_string(call.caller());
  std::string base =
      directory == AT_FDCWD ? process + "/cwd" : process + "/fd/" + std::to_string(directory);
  std::error_code error;
  fs::path start = fs::read_symlink(base, error);
  // Without a readable link there is no path, and serve_open leaves the call to the kernel.
  if (error) return std::nullopt;
  return (start / path).lexically_normal().string();
}

bool names_real_rtc(const std::string& path) {
  std::error_code error;
  // The first test catches the name itself, even when nothing exists there; the second catches a
  // symbolic link to it. A failed canonical gives an empty path, which lacks the prefix.
  return path.starts_with(REAL_RTC_PREFIX) ||
         fs::canonical(path, error).string().starts_with(REAL_RTC_PREFIX);
}

Opened what_opens(const Setup& setup, const std::string& path) {
  // The fake paths are tried first, because "/dev/rtc0" among them would also match the real
  // prefix.
  if (std::ranges::find(setup.device_paths, path) != setup.device_paths.end()) {
    return Opened::fake_device;
  }
  return names_real_rtc(path) ? Opened::real_rtc : Opened::other_file;
}

class Server {
 public:
  explicit Server(const Setup& setup)
      : setup_(setup), device_(setup.state_path, setup.refuse_set) {}

  void serve(const Notification& call) {
    switch (call.call()) {
      case SYS_open:
        return serve_open(call, AT_FDCWD, call.argument(0), call.int_argument(1));
      case SYS_creat:
        return serve_open(call, AT_FDCWD, call.argument(0), CREAT_FLAGS);
      case SYS_openat:
        return serve_open(call, call.int_argument(0), call.argument(1), call.int_argument(2));
      case SYS_openat2:
        return serve_openat2(call);
      case SYS_ioctl:
        if (!device_.ioctl(call, call.int_argument(0), static_cast<unsigned>(call.argument(1)),
                           call.argument(2))) {
          call.let_through();
        }
        return;
      case SYS_close:
        // The device hears of the close first, and the kernel still closes the descriptor.
        device_.close(call.caller(), call.int_argument(0));
        return call.let_through();
      default:
        return call.let_through();
    }
  }

 private:
  void serve_openat2(const Notification& call) {
    open_how how{};
    // `flags` is the first field of open_how, so a size below its 8 bytes can't hold it; the later
    // fields aren't read.
    if (call.argument(3) < sizeof how.flags ||
        !call.read(call.argument(2), &how, sizeof how.flags)) {
      return call.let_through();
    }
    serve_open(call, call.int_argument(0), call.argument(1), static_cast<unsigned>(how.flags));
  }

  // Unreadable or odd arguments go to the kernel, which answers them.
  void serve_open(const Notification& call, int directory, std::uint64_t address, unsigned flags) {
    std::optional<std::string> path = call.read_path(address);
    if (path && !path->empty()) path = absolute_path(call, directory, *path);
    if (!path || path->empty()) return call.let_through();
    // The path came from the caller's memory and /proc entry, which prove nothing once the call is
    // gone and its process number perhaps reused.
    if (!call.still_valid()) return;
    switch (what_opens(setup_, *path)) {
      case Opened::fake_device:
        return device_.open(call, flags);
      case Opened::real_rtc:
        return call.answer_error(ENOENT);
      case Opened::other_file:
        return call.let_through();
    }
  }

  const Setup& setup_;
  FakeDevice device_;
};

int exit_status_of(int status) {
  // An exit with 3 gives 3; an end by SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_BY_SIGNAL_BASE + WTERMSIG(status);
}

// The program's exit status once it has ended.
std::optional<int> on_signal(int signals, pid_t program) {
  signalfd_siginfo info{};
  if (::read(signals, &info, sizeof info) != sizeof info) return std::nullopt;
  if (info.ssi_signo != SIGCHLD) {
    ::kill(program, static_cast<int>(info.ssi_signo));
    return std::nullopt;
  }
  int status = 0;
  // SIGCHLD also comes when a child merely stops; WNOHANG then returns 0 and the loop goes on.
  if (::waitpid(program, &status, WNOHANG) != program) return std::nullopt;
  return exit_status_of(status);
}

int give_up(const std::string& what, pid_t program) {
  // errno is used here, before kill and waitpid can change it.
  say(what + ": " + std::strerror(errno));
  ::kill(program, SIGKILL);
  ::waitpid(program, nullptr, 0);
  return TOOL_FAILURE;
}

}  // namespace

int supervise(const Setup& setup, int listener, pid_t program) {
  sigset_t handled;
  ::sigemptyset(&handled);
  for (int signal : {SIGCHLD, SIGTERM, SIGINT}) ::sigaddset(&handled, signal);
  UniqueFd signals(::signalfd(-1, &handled, SFD_CLOEXEC));
  if (signals.get() < 0) return give_up("signalfd", program);

  Server server(setup);
  pollfd watched[] = {{signals.get(), POLLIN, 0}, {listener, POLLIN, 0}};
  for (;;) {
    if (::poll(watched, std::size(watched), -1) < 0) {
      if (errno == EINTR) continue;
      return give_up("poll", program);
    }
    if (watched[0].revents & POLLIN) {
      if (std::optional<int> status = on_signal(signals.get(), program)) return *status;
    }
    if (watched[1].revents & POLLIN) {
      if (std::optional<Notification> call = Notification::receive(listener)) server.serve(*call);
    } else if (watched[1].revents & (POLLHUP | POLLERR)) {
      // poll skips a negative descriptor; left in place, the hang-up would make each later poll
      // return at once.
      watched[1].fd = -1;  // no served process is left; wait for the program's end
    }
  }
}

}  // namespace kw::fake_rtc
