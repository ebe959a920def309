/*
 * Forks built programs with an environment made from scratch, whose paths point below root_. For a
 * single case, prepare writes the files and records initial_config and initial_clock; run then
 * feeds the input, polls until the program ends or its time is up, and reads the output back from
 * files. For several programs, start forks children that block on the shared pipe gate_, release
 * closes it, and wait_all or kill_all reaps the children listed in running_. prepare and lay_out
 * each choose clock_file_, which environment hands to the program, so laying out comes before
 * starting.
 */
#include "tests/e2e/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kw::e2e {

namespace {

constexpr auto RUN_TIME_LIMIT = std::chrono::seconds(20);
constexpr auto WAIT_STEP = std::chrono::microseconds(200);
// The clock has a directory of its own here, so that lay_out can clear it together with whatever a
// run left beside it.
constexpr const char* LAID_OUT_CLOCK = "clocks/clock";

// Every byte becomes a backslash and three octal digits, so a quote (\047) or a percent sign
// (\045) means nothing to the shell or to printf in the script add_fake writes. The unsigned type
// keeps bytes above 127 at three digits.
std::string octal_escaped(const std::string& text) {
  std::string out;
  char buffer[8];
  for (unsigned char c : text) {
    std::snprintf(buffer, sizeof buffer, "\\%03o", c);
    out += buffer;
  }
  return out;
}

// A line counts only once its CR LF is found: "a\r\nb" gives just "a", and a lone LF stays inside
// its line.
std::vector<std::string> config_lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

}  // namespace

std::string with_lines_replaced(const std::string& text,
                                const std::vector<std::pair<int, std::string>>& replaced) {
  std::vector<std::string> lines = config_lines_of(text);
  for (const auto& [n, line] : replaced) {
    // Lines count from 1, so a text of three lines takes 1 to 3 and anything else throws. When a
    // number comes twice, the later row wins.
    if (n < 1 || n > static_cast<int>(lines.size())) throw std::runtime_error("no config line");
    lines[n - 1] = line;
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

Sandbox::Sandbox() {
  char pattern[] = "/tmp/kw-e2e-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const char* dir : {"cwd", "cfg", "bin"}) std::filesystem::create_directory(path(dir));
  write("bin/bootgate", "#!/bin/sh\n", true);
}

Sandbox::~Sandbox() {
  // Programs are ended first, so that none writes into the tree while it is being removed. The
  // error code overload keeps a failed removal from throwing out of the destructor.
  kill_all();
  if (!std::getenv("KW_KEEP_SANDBOX")) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}

std::string Sandbox::expand(const std::string& text) const {
  std::string out = text;
  // The search starts at the front again after each replacement. It ends because root_, made from
  // the pattern in the constructor, holds no "$ROOT" itself.
  for (std::size_t at; (at = out.find("$ROOT")) != std::string::npos;) out.replace(at, 5, root_);
  return out;
}

std::optional<std::string> Sandbox::read(const std::string& relative) const {
  std::ifstream in(path(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Sandbox::write(const std::string& relative, const std::string& text, bool executable) const {
  std::filesystem::path file = path(relative);
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, so a script is
  // complete, and no longer open for writing, before it is made executable and run.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  if (executable) chmod(file.c_str(), 0755);
}

void Sandbox::add_fake(const FakeCommand& fake) const {
  // The script first appends its name and arguments to the calls file, then prints the output: a
  // fake "beep" run with "-f 440" records "beep -f 440".
  write("bin/" + fake.name,
        "#!/bin/sh\nprintf '%s\\n' \"" + fake.name + " $*\" >> \"" + path("calls") +
            "\"\nprintf '" + octal_escaped(expand(fake.output)) + "'\n",
        true);
}

void Sandbox::prepare(const Case& c, const std::string& base_config) {
  clock_file_ = "clock";
  // Replaces the constructor's silent script by one that records its calls. It comes before the
  // case's own fakes, so that a case can lay its own bootgate over it.
  add_fake({"bootgate", ""});
  for (const FakeCommand& fake : c.fakes) add_fake(fake);
  if (!c.no_config) {
    initial_config = expand(with_lines_replaced(base_config, c.config_lines));
    write("cfg/Kronwave.cfg", initial_config);
  }
  initial_clock = c.clock;
  write("clock", c.clock + "\n");
  for (const FileBlock& file : c.files) write(expand(file.path), expand(file.text));
  // A file block may have written the configuration too, even in a no-config case, so the text to
  // compare with is taken from the disk.
  if (std::optional<std::string> config = read("cfg/Kronwave.cfg")) initial_config = *config;
}

std::vector<std::string> Sandbox::environment(const Case& c) const {
  std::vector<std::string> env = {
      "PATH=" + path("bin") + ":" + KW_BIN_DIR + ":/usr/bin:/bin",
      "KRONWAVE=" + path("cfg") + "/",
      "KRONWAVE_CLOCK=" + path(clock_file_),
      // Stand-ins for the system clock, the kernel and the adjtime file, so
      // that no run reaches the machine's own, whichever clock a case or its
      // wavewarden.env chooses.
      "KRONWAVE_SYSTEM_CLOCK=" + path("system-clock"),
      "KRONWAVE_ADJTIME=" + path("adjtime"),
      "TZ=UTC0",
      "LC_ALL=C",
      "HOME=" + root_,
  };
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (const std::string& raw : c.env) {
    std::string entry = expand(raw);
    // An old entry of the same name goes first, leaving one value for each name. Whole names are
    // compared, so setting TZ leaves a TZDIR alone. The unset names are handled after this loop
    // and therefore win over env.
    std::erase_if(env, [&](const std::string& e) { return name_of(e) == name_of(entry); });
    env.push_back(entry);
  }
  for (const std::string& name : c.env_unset) {
    std::erase_if(env, [&](const std::string& e) { return name_of(e) == name; });
  }
  return env;
}

RunResult Sandbox::run(const Case& c) const {
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(expand(arg));
  // A program named by its whole path (a shell) runs as it is.
  std::string program =
      args.at(0).starts_with('/') ? args.at(0) : std::string(KW_BIN_DIR) + "/" + args.at(0);
  std::vector<std::string> env = environment(c);

  int input[2];
  if (pipe(input) != 0) throw std::runtime_error("pipe failed");
  // Output goes to files, not pipes: a program that prints a lot can't block while nobody reads
  // before its end.
  std::string out_path = path(".stdout"), err_path = path(".stderr");
  pid_t child = fork();
  if (child == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(input[0], 0);
    dup2(out, 1);
    dup2(err, 2);
    close(input[0]);
    // If the child kept this write end, the program would hold its own standard input open and
    // never see it end.
    close(input[1]);
    if (chdir(path("cwd").c_str()) != 0) _exit(127);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(input[0]);
  // A program may end without reading its keys; writing to it would then kill the test process by
  // SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  if (c.keys) {
    ssize_t ignored = ::write(input[1], c.keys->data(), c.keys->size());
    (void)ignored;
  }
  close(input[1]);

  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + RUN_TIME_LIMIT;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  result.wait_status = status;
  result.stdout_text = read(".stdout").value_or("");
  result.stderr_text = read(".stderr").value_or("");
  return result;
}

std::set<std::string> Sandbox::names_in(const std::string& relative) const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path(relative))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void Sandbox::lay_out(const std::string& config, const std::string& clock_line) {
  for (const char* dir : {"cfg", "clocks"}) {
    // The directory goes as a whole, which also removes a log or other files of an earlier run.
    // cwd/ and bin/ stay as they are.
    std::filesystem::remove_all(path(dir));
    std::filesystem::create_directory(path(dir));
  }
  write("cfg/Kronwave.cfg", config);
  std::ifstream event_file(KW_SOURCE_DIR "/example/Kronwave.krw", std::ios::binary);
  std::ostringstream events;
  events << event_file.rdbuf();
  write("cfg/Kronwave.krw", events.str());
  clock_file_ = LAID_OUT_CLOCK;
  write(clock_file_, clock_line + "\n");
}

pid_t Sandbox::start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  // The first start makes the gate and later ones share it. After a release the descriptors are -1
  // again, so the next start makes a new one.
  if (gate_[0] < 0 && pipe(gate_) != 0) throw std::runtime_error("pipe failed");
  Case c;
  c.env = env;
  std::vector<std::string> environment_entries = environment(c);
  std::vector<std::string> expanded;
  for (const std::string& arg : args) expanded.push_back(expand(arg));
  std::string program = std::string(KW_BIN_DIR) + "/" + expanded.at(0);
  std::vector<char*> argv, envp;
  for (const std::string& a : expanded) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment_entries) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::string cwd = path("cwd");

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // The read below ends only when no process holds the write end, so each child must give up its
    // inherited copy.
    close(gate_[1]);
    char go = 0;
    // Nothing is ever written to the gate: a result of 0, the end of the pipe, is the signal to
    // go. Only an error stops the child.
    if (::read(gate_[0], &go, 1) < 0) _exit(127);
    close(gate_[0]);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  running_.push_back(child);
  return child;
}

void Sandbox::release() {
  // wait_all and kill_all release as well, so a second call must do nothing.
  if (gate_[0] < 0) return;
  close(gate_[0]);
  close(gate_[1]);  // every waiting child's read ends
  gate_[0] = gate_[1] = -1;
}

void Sandbox::wait_all() {
  release();
  // One deadline covers all the children together, not each in turn.
  auto deadline = std::chrono::steady_clock::now() + RUN_TIME_LIMIT;
  for (pid_t child : running_) {
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        running_.clear();
        throw std::runtime_error("a run did not end within its time limit");
      }
      std::this_thread::sleep_for(WAIT_STEP);
    }
  }
  running_.clear();
}

void Sandbox::kill_all() {
  release();
  for (pid_t child : running_) {
    // A child that has already ended keeps its process number until it is waited for, so the
    // signal can't hit an unrelated process.
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  running_.clear();
}

}  // namespace kw::e2e
