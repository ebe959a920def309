#include "linux/process/system.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "common/error_path.h"
#include "common/text.h"
#include "linux/files/file_names.h"
#include "linux/files/files.h"
#include "linux/files/write_all.h"
#include "linux/process/command_line.h"
#include "linux/process/machine_moment.h"

extern char** environ;

namespace kw {

namespace {

constexpr char END_OF_TEXT_FILE = 26;
constexpr int EXEC_FAILED_STATUS = 127;
constexpr const char* SHELL_PATH = "/bin/sh";
constexpr const char* SCRATCH_FILE_LABEL = "the boot program's output";

bool is_symbolic_link(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The line with its redirections into the scratch file naming the entry that
// the file-name rules find; a failure when that entry is a symbolic link.
std::string with_checked_scratch_file(std::string_view line) {
  std::vector<TextSpan> spans = scratch_redirections(line);
  std::string result(line);
  if (spans.empty()) return result;
  std::string scratch = resolve_file_name(SCRATCH_FILE);
  if (is_symbolic_link(scratch)) {
    fail_operation("cannot write", scratch, ELOOP);
  }
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    result.replace(span->start, span->length, scratch);
  }
  return result;
}

void wait_for(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// "20 seconds", or "200 ms" for less than a whole number of seconds.
std::string duration_text(std::chrono::milliseconds duration) {
  constexpr long long MS_PER_SECOND = 1000;
  long long ms = duration.count();
  return ms % MS_PER_SECOND == 0 ? std::to_string(ms / MS_PER_SECOND) + " seconds"
                                 : std::to_string(ms) + " ms";
}

// Waits for `child` until `longest` has passed; false when it still runs
// then. It is watched through a descriptor that turns readable at its end,
// where the kernel offers one, else looked at every few milliseconds.
bool waited_for(pid_t child, std::chrono::milliseconds longest) {
  constexpr auto LOOK_AGAIN = std::chrono::milliseconds(5);
  auto deadline = std::chrono::steady_clock::now() + longest;
  int end_signal = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  bool ended = false;
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(child, &status, WNOHANG);
    if (got == child || (got < 0 && errno != EINTR)) {
      ended = true;
      break;
    }
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (end_signal >= 0) {
      struct pollfd end {
        end_signal, POLLIN, 0
      };
      (void)::poll(&end, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(LOOK_AGAIN)));
    }
  }
  if (end_signal >= 0) ::close(end_signal);
  return ended;
}

}  // namespace

std::string command_tail_of(int argc, char** argv) {
  std::string joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  std::size_t first = joined.find_first_not_of(' ');
  return upper(first == std::string::npos ? std::string_view()
                                          : std::string_view(joined).substr(first));
}

LinuxSystem::LinuxSystem(int argc, char** argv, TerminalMode* keyboard, int output_fd,
                         std::chrono::milliseconds longest_scratch_run)
    : tail_(command_tail_of(argc, argv)),
      sole_argument_(argc == 2 ? argv[1] : ""),
      keyboard_(keyboard),
      output_fd_(output_fd),
      longest_scratch_run_(longest_scratch_run) {}

std::string LinuxSystem::environment_entry(int n) {
  if (n < 1 || environ == nullptr) return "";
  for (int i = 0; environ[i] != nullptr; ++i) {
    if (i == n - 1) return environ[i];
  }
  return "";
}

std::string LinuxSystem::command_tail() {
  return tail_;
}

std::string LinuxSystem::sole_argument() {
  return sole_argument_;
}

void LinuxSystem::run_command(std::string_view line) {
  std::string_view rest = without_interpreter_prefixes(line);
  if (auto name = typed_file_name(rest)) {
    show_file(*name);
    return;
  }
  if (auto at = closing_scratch_redirection(rest)) {
    run_into_test_file(rest.substr(0, *at));
    return;
  }
  run_shell(with_checked_scratch_file(rest), output_fd_);
}

std::unique_ptr<InputFile> LinuxSystem::run_command_into_scratch_file(std::string_view line) {
  // A file in memory of this process alone: nothing in any directory is
  // created, emptied or deleted for it.
  int fd = ::memfd_create("scratch", MFD_CLOEXEC);
  if (fd < 0) fail_operation("cannot create", SCRATCH_FILE_LABEL, errno);
  run_with_output(std::string(without_interpreter_prefixes(line)), fd, longest_scratch_run_);
  return std::make_unique<LinuxInputFile>(fd, SCRATCH_FILE_LABEL);
}

void LinuxSystem::run_into_test_file(std::string_view command) {
  // Opened here rather than by the shell, so that no symbolic link swapped in
  // between a test and the open can ever be written through.
  std::string line = with_checked_scratch_file(command);
  std::string path = resolve_file_name(SCRATCH_FILE);
  int fd = open_regular_file(path, O_WRONLY | O_CREAT | O_NOFOLLOW);
  if (fd < 0) fail_operation("cannot open", path, errno);
  if (::ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    fail_operation("cannot write", path, error);
  }
  run_with_output(line, fd);
  ::close(fd);
}

void LinuxSystem::run_with_output(const std::string& line, int output_fd,
                                  std::optional<std::chrono::milliseconds> longest_run) {
  // A failure of the command's start goes to the handler in force with the
  // file still open; it closes with the process, or with this guard when the
  // failure comes back to a step that goes on.
  std::unique_ptr<int, void (*)(int*)> open_file(&output_fd, [](int* open) { ::close(*open); });
  run_shell(line, output_fd, longest_run);
  open_file.release();
}

void LinuxSystem::show_file(std::string_view name) {
  LinuxInputFile file(resolve_file_name(name));
  for (std::string_view chunk = file.read_chunk(); !chunk.empty(); chunk = file.read_chunk()) {
    std::size_t end = chunk.find(END_OF_TEXT_FILE);
    write_all(output_fd_, chunk.substr(0, end));
    if (end != std::string_view::npos) return;
  }
}

void LinuxSystem::run_shell(const std::string& line, int output_fd,
                            std::optional<std::chrono::milliseconds> longest_run) {
  // A pipe that closes at the exec tells a shell that did not start.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) operation_failed("cannot start the shell");
  ChildProcessTerminal terminal(keyboard_);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    operation_failed("cannot start the shell");
  }
  if (child == 0) {
    ::close(report[0]);
    reset_signals_for_child();
    if (output_fd != STDOUT_FILENO) ::dup2(output_fd, STDOUT_FILENO);
    ::execl(SHELL_PATH, "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    int error = errno;
    write_all(report[1], std::string_view(reinterpret_cast<const char*>(&error), sizeof error));
    ::_exit(EXEC_FAILED_STATUS);
  }
  ::close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (longest_run && !waited_for(child, *longest_run)) {
    ::kill(child, SIGKILL);
    wait_for(child);
    fail_operation_because(
        "cannot run", "\"" + line + "\"",
        "it did not end within " + duration_text(*longest_run) + " and was ended");
  }
  wait_for(child);
  if (got > 0) operation_failed(std::string("cannot start the shell: ") + std::strerror(error));
}

MachineMoment LinuxSystem::machine_moment() {
  return read_machine_moment();
}

}  // namespace kw
