// fake_rtc: runs a program with a fake RTC behind the device paths, its
// fields kept in a state file, so that tests need no device and never reach
// a real one.
//
//   fake_rtc [--device PATH]... [--busy N] [--refuse-set] STATE_FILE -- PROGRAM [ARG...]
//   fake_rtc --show STATE_FILE
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fake_rtc/listener.h"
#include "tests/fake_rtc/rtc_state.h"
#include "tests/fake_rtc/say.h"
#include "tests/fake_rtc/supervisor.h"
#include "tests/fake_rtc/unique_fd.h"

namespace kw::fake_rtc {

namespace {

constexpr std::string_view USAGE =
    "usage: fake_rtc [--device PATH]... [--busy N] [--refuse-set] STATE_FILE -- PROGRAM [ARG...]\n"
    "       fake_rtc --show STATE_FILE\n";
// Used only when no --device is given; a single --device replaces both of them.
constexpr const char* DEFAULT_DEVICES[] = {"/dev/rtc", "/dev/rtc0"};
// The two statuses follow the shell's convention, so a caller sees a program that failed to start
// just as a shell would report it.
constexpr int PROGRAM_NOT_FOUND = 127;
constexpr int PROGRAM_NOT_RUNNABLE = 126;

struct CommandLine {
  std::vector<std::string> devices;
  // Empty unless --busy was given: the count in the state file then stays as it is, whereas --busy
  // 0 overwrites it with zero.
  std::optional<int> busy;
  bool refuse_set = false;
  bool show = false;
  std::string state_path;
  std::vector<std::string> program;
};

[[noreturn]] void usage_error(const std::string& what) {
  say(what);
  std::cerr << USAGE;
  std::exit(TOOL_FAILURE);
}

// The number must take up the whole text: for "5x" the parse stops at the x and is refused, an
// empty text is a parse error, and "-1" parses but fails the sign test.
int count_of(const std::string& text) {
  int value = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    usage_error("bad busy count: " + text);
  }
  return value;
}

CommandLine command_line(int argc, char** argv) {
  CommandLine line;
  std::vector<std::string> words(argv + 1, argv + argc);
  std::size_t i = 0;
  // Moves the loop's own index on to the value, so that the loop next looks at the word after it.
  // The value is taken unseen, even if it is "--".
  auto value_of = [&](const std::string& option) {
    if (++i >= words.size()) usage_error(option + " needs a value");
    return words[i];
  };
  // Stops at the first "--", which leaves the program's own options unparsed.
  for (; i < words.size() && words[i] != "--"; ++i) {
    const std::string& word = words[i];
    if (word == "--help") {
      std::cout << USAGE;
      std::exit(0);
    } else if (word == "--device") {
      line.devices.push_back(value_of(word));
    } else if (word == "--busy") {
      line.busy = count_of(value_of(word));
    } else if (word == "--refuse-set") {
      line.refuse_set = true;
    } else if (word == "--show") {
      line.show = true;
    } else if (word.starts_with("-") || !line.state_path.empty()) {
      usage_error("unexpected argument: " + word);
    } else {
      line.state_path = word;
    }
  }
  if (line.state_path.empty()) usage_error("no state file");
  // For the words "state -- ls -l" the loop ends with i at 1, and the program starts at word 2.
  if (i < words.size()) line.program.assign(words.begin() + static_cast<long>(i) + 1, words.end());
  // Exactly one of the two must be there: --show or a program. The comparison is true both for
  // --show with a program and for a run without one.
  if (line.show != line.program.empty()) {
    usage_error(line.show ? "--show runs no program" : "no program after --");
  }
  return line;
}

// Runs before any fork, so a malformed state file ends the tool while no program has started. A
// --busy count is stored in the file itself. That rewrite keeps the clock running unchanged,
// because read_rtc_state has filled in the since moment and it is written out with the rest.
RtcState state_or_exit(const CommandLine& line) {
  try {
    RtcState state = read_rtc_state(line.state_path);
    if (line.busy) {
      state.busy = *line.busy;
      write_rtc_state(line.state_path, state);
    }
    return state;
  } catch (const std::runtime_error& fault) {
    say(fault.what());
    std::exit(TOOL_FAILURE);
  }
}

Setup setup_of(const CommandLine& line) {
  Setup setup{{}, line.state_path, line.refuse_set};
  if (line.devices.empty())
    setup.device_paths.assign(std::begin(DEFAULT_DEVICES), std::end(DEFAULT_DEVICES));
  for (const std::string& device : line.devices) {
    // Resolves "." and ".." by text alone and follows no symbolic links: from /tmp, "../dev/./rtc"
    // becomes "/dev/rtc".
    setup.device_paths.push_back(std::filesystem::absolute(device).lexically_normal().string());
  }
  return setup;
}

// In the new process: the filter, its listener to the supervisor, and the
// program itself.
[[noreturn]] void start_program(const std::vector<std::string>& program, int socket,
                                const sigset_t& signal_mask) {
  ::sigprocmask(SIG_SETMASK, &signal_mask, nullptr);
  // Installed after the fork, so that it binds the program and not the supervisor. The hand-over
  // uses sendmsg, which the filter allows, so it goes through while nobody answers held calls yet.
  int listener = install_rtc_filter();
  if (listener < 0 || !send_descriptor(socket, listener)) {
    say(std::string("cannot install the seccomp filter: ") + std::strerror(errno));
    ::_exit(TOOL_FAILURE);
  }
  std::vector<char*> argv;
  for (const std::string& word : program) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  // Kept at once, since printing the message may change errno and the exit status depends on it.
  int error = errno;
  say("cannot run " + program[0] + ": " + std::strerror(error));
  ::_exit(error == ENOENT ? PROGRAM_NOT_FOUND : PROGRAM_NOT_RUNNABLE);
}

int run_supervised(const CommandLine& line) {
  Setup setup = setup_of(line);
  sigset_t handled, old_mask;
  ::sigemptyset(&handled);
  // Blocked before the fork, so that the SIGCHLD of a program that ends at once stays pending. The
  // child gets the old mask back, because a signal mask outlives exec.
  for (int signal : {SIGCHLD, SIGTERM, SIGINT}) ::sigaddset(&handled, signal);
  ::sigprocmask(SIG_BLOCK, &handled, &old_mask);

  int sockets[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    say(std::string("socketpair: ") + std::strerror(errno));
    return TOOL_FAILURE;
  }
  UniqueFd ours(sockets[0]), theirs(sockets[1]);
  pid_t program = ::fork();
  if (program < 0) {
    say(std::string("fork: ") + std::strerror(errno));
    return TOOL_FAILURE;
  }
  if (program == 0) start_program(line.program, theirs.get(), old_mask);
  // With this copy of the child's end gone, a child that exits without sending ends the stream,
  // and receive_descriptor returns -1 instead of waiting forever.
  theirs = UniqueFd();
  UniqueFd listener(receive_descriptor(ours.get()));
  // A child that could not install the filter or send the listener has said why itself, so this
  // side only reaps it.
  if (listener.get() < 0) {
    int status = 0;
    ::waitpid(program, &status, 0);
    return TOOL_FAILURE;
  }
  return supervise(setup, listener.get(), program);
}

}  // namespace

}  // namespace kw::fake_rtc

int main(int argc, char** argv) {
  using namespace kw::fake_rtc;
  CommandLine line = command_line(argc, argv);
  RtcState state = state_or_exit(line);
  if (line.show) {
    std::cout << format_fields(fields_at(state, std::chrono::system_clock::now())) << "\n";
    return 0;
  }
  return run_supervised(line);
}
