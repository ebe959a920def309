#include "tests/stress/stress_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/config.h"
#include "common/error_path.h"

namespace kw::stress {

namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr auto RUN_TIME_LIMIT = std::chrono::seconds(20);
constexpr auto WAIT_STEP = std::chrono::microseconds(200);
constexpr std::string_view LOG_HEADER_START = "Kronwave version 1.31 New log on ";
constexpr char LOG_RULE_CHAR = '*';

std::string read_path(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(LINE_END, start)) != std::string::npos;
       start = end + LINE_END.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

std::string without_trailing_blanks(const std::string& line) {
  std::size_t kept = line.find_last_not_of(' ');
  return kept == std::string::npos ? "" : line.substr(0, kept + 1);
}

bool is_rule(const std::string& line) {
  return !line.empty() && line.find_first_not_of(LOG_RULE_CHAR) == std::string::npos;
}

}  // namespace

std::string example_config(const std::map<int, std::string>& replaced) {
  std::vector<std::string> lines = lines_of(read_path(KW_SOURCE_DIR "/example/Kronwave.cfg"));
  for (const auto& [n, line] : replaced) lines.at(n - 1) = line;
  std::string text;
  for (const std::string& line : lines) text += line + std::string(LINE_END);
  return text;
}

Sandbox::Sandbox() {
  char pattern[] = "/tmp/kw-stress-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const char* dir : {"cwd", "cfg", "bin"}) std::filesystem::create_directory(path(dir));
  write("bin/bootgate", "#!/bin/sh\n");
  std::filesystem::permissions(path("bin/bootgate"), std::filesystem::perms::owner_all);
}

Sandbox::~Sandbox() {
  kill_all();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void Sandbox::lay_out(const std::string& config, const std::string& clock_line) {
  for (const char* dir : {"cfg", "clocks"}) {
    std::filesystem::remove_all(path(dir));
    std::filesystem::create_directory(path(dir));
  }
  write("cfg/Kronwave.cfg", config);
  write("cfg/Kronwave.krw", read_path(KW_SOURCE_DIR "/example/Kronwave.krw"));
  write("clocks/clock", clock_line + "\n");
}

std::optional<std::string> Sandbox::read(const std::string& relative) const {
  if (!std::filesystem::exists(path(relative))) return std::nullopt;
  return read_path(path(relative));
}

void Sandbox::write(const std::string& relative, const std::string& text) const {
  std::ofstream(path(relative), std::ios::binary | std::ios::trunc) << text;
}

std::set<std::string> Sandbox::names_in(const std::string& relative) const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path(relative))) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

pid_t Sandbox::start(const std::vector<std::string>& args) {
  if (gate_[0] < 0 && pipe(gate_) != 0) throw std::runtime_error("pipe failed");
  std::string program = std::string(KW_BIN_DIR) + "/" + args.at(0);
  std::vector<std::string> env = {
      "PATH=" + path("bin") + ":/usr/bin:/bin",
      "KRONWAVE=" + path("cfg") + "/",
      "KRONWAVE_CLOCK=" + path("clocks/clock"),
      // Never the machine's own system clock or kernel zone.
      "KRONWAVE_SYSTEM_CLOCK=" + path("system-clock"),
      "TZ=UTC0",
      "LC_ALL=C",
  };
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::string cwd = path("cwd");

  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    close(gate_[1]);
    char go = 0;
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
  if (gate_[0] < 0) return;
  close(gate_[0]);
  close(gate_[1]);  // every waiting child's read ends
  gate_[0] = gate_[1] = -1;
}

void Sandbox::wait_all() {
  release();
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
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
  }
  running_.clear();
}

std::chrono::microseconds run_to_end(Sandbox& sandbox, const std::vector<std::string>& args) {
  auto began = std::chrono::steady_clock::now();
  sandbox.start(args);
  sandbox.wait_all();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               began);
}

std::string config_fault(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  if (lines.size() != CONFIG_LINES) return std::to_string(lines.size()) + " lines";
  ConfigFile read_back;
  try {
    read_back = read_config_text(text);
  } catch (const OperationFailed&) {
    return "cannot be read back";
  }
  for (int n = 1; n <= CONFIG_LINES; ++n) {
    if (read_back.line(n) != without_trailing_blanks(lines[n - 1])) {
      return "line " + std::to_string(n) + " reads back as \"" + read_back.line(n) + "\"";
    }
  }
  return "";
}

std::string log_fault(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  if (lines.size() < 4 || !is_rule(lines[0]) || !lines[1].starts_with(LOG_HEADER_START) ||
      !is_rule(lines[2])) {
    return "the log does not start with its header";
  }
  for (std::size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].starts_with(LOG_HEADER_START) || is_rule(lines[i])) return "a second header";
    if (lines[i].ends_with("<no line end>")) return "a line cut short";
  }
  return "";
}

int line_count(const std::string& text) {
  return static_cast<int>(lines_of(text).size());
}

std::string config_line(const std::string& text, int n) {
  std::vector<std::string> lines = lines_of(text);
  return n >= 1 && n <= static_cast<int>(lines.size()) ? lines[n - 1] : "";
}

}  // namespace kw::stress
