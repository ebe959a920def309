// A machine for the RTC clock's tests: a sandbox with the configuration
// directory, an adjtime file, a system clock file and the fake RTC's state
// file, and the built programs run under fake_rtc with those files named,
// so that no run reaches the real RTC, system clock or kernel zone.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/sandbox.h"
#include "tests/fake_rtc/rtc_state.h"

namespace kw::rtc_test {

using std::chrono::seconds;
using std::chrono::sys_seconds;

inline constexpr const char* LOCAL_ADJTIME = "0.000000 0 0.000000\n0\nLOCAL\n";
inline constexpr const char* UTC_ADJTIME = "0.000000 0 0.000000\n0\nUTC\n";

// Two clocks read one after the other, running on with real time, stand
// within this of each other.
inline constexpr seconds TOLERANCE{2};

inline std::string text_of(sys_seconds moment) {
  return fake_rtc::format_fields(fake_rtc::fields_of(moment));
}

inline ::testing::AssertionResult stands_at(sys_seconds actual, sys_seconds expected) {
  if (std::chrono::abs(actual - expected) <= TOLERANCE) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text_of(actual) << " is not " << text_of(expected);
}

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status; -1 when the program did not exit
};

inline std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline sys_seconds real_now() {
  return std::chrono::floor<seconds>(std::chrono::system_clock::now());
}

class RtcMachine {
 public:
  // The example configuration with `config_lines` replaced, in `zone`, the
  // adjtime file saying LOCAL.
  explicit RtcMachine(std::string zone, std::vector<std::pair<int, std::string>> config_lines = {},
                      std::string base_config = example_config())
      : zone_(std::move(zone)) {
    e2e::Case layout;
    layout.config_lines = std::move(config_lines);
    sandbox_.prepare(layout, base_config);
    write_adjtime(LOCAL_ADJTIME);
    set_system_clock(real_now());
  }

  e2e::Sandbox& sandbox() { return sandbox_; }
  std::string path(const std::string& name) const { return sandbox_.path(name); }

  void write_adjtime(const std::string& text) { sandbox_.write("adjtime", text); }

  // The RTC fields now, as seconds on a line without a zone.
  void set_rtc(sys_seconds fields, int busy = 0) {
    fake_rtc::RtcState state;
    state.fields = fake_rtc::fields_of(fields);
    state.since = std::chrono::system_clock::now();
    state.busy = busy;
    fake_rtc::write_rtc_state(path("rtc"), state);
  }
  // An RTC whose battery died: it holds no valid time until it is set.
  void set_rtc_without_valid_time() {
    fake_rtc::RtcState state;
    state.since = std::chrono::system_clock::now();
    state.no_valid_time = true;
    fake_rtc::write_rtc_state(path("rtc"), state);
  }
  sys_seconds rtc() const { return fake_rtc::seconds_of(fake_rtc::rtc_fields_now(path("rtc"))); }

  // A running system clock file standing at `utc` now, synchronised or not;
  // the kernel zone offset recorded stays.
  void set_system_clock(sys_seconds utc, bool synchronized = false) {
    long long offset = (utc - real_now()).count();
    std::string text = std::to_string(offset);
    if (offset >= 0) text.insert(text.begin(), '+');
    text += '\n';
    if (synchronized) text += "synchronized\n";
    if (std::optional<int> minutes_west = kernel_offset())
      text += kernel_offset_line(*minutes_west);
    sandbox_.write("system-clock", text);
  }
  // The kernel zone offset as the system's start gives it.
  void set_kernel_offset(int minutes_west) {
    std::string text = system_clock_text();
    std::size_t at = text.find(KERNEL_OFFSET);
    if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
    sandbox_.write("system-clock", text + kernel_offset_line(minutes_west));
  }
  // systemd-timesyncd's word that it has synchronised the system clock (the
  // file that KRONWAVE_TIMESYNC names), which leaves the kernel's own state
  // unsynchronised.
  void set_timesync_synchronized(bool synchronized) {
    if (synchronized) {
      sandbox_.write("timesync", "");
    } else {
      std::remove(path("timesync").c_str());
    }
  }
  std::string system_clock_text() const { return text_of(path("system-clock")); }
  // The system clock file's UTC now (a running line only).
  sys_seconds system_clock() const { return real_now() + seconds{std::stoll(system_clock_text())}; }
  // The kernel zone offset the programs recorded, minutes west.
  std::optional<int> kernel_offset() const {
    std::string text = system_clock_text();
    std::size_t at = text.find(KERNEL_OFFSET);
    if (at == std::string::npos) return std::nullopt;
    return std::stoi(text.substr(at + KERNEL_OFFSET.size()));
  }

  std::string config() const { return sandbox_.read("cfg/Kronwave.cfg").value_or(""); }
  char line_1() const {
    std::string text = config();
    return text.substr(0, text.find("\r\n")).back();
  }

  // Runs a program of the build under fake_rtc (with `fake_options` before
  // the state file), with the RTC clock chosen unless `env` chooses another.
  ProgramRun run(const std::vector<std::string>& program,
                 const std::vector<std::string>& fake_options = {},
                 const std::vector<std::string>& env = {}) const {
    e2e::Case c;
    c.args = {"fake_rtc"};
    c.args.insert(c.args.end(), fake_options.begin(), fake_options.end());
    c.args.push_back("$ROOT/rtc");
    c.args.push_back("--");
    c.args.insert(c.args.end(), program.begin(), program.end());
    c.env = {"KRONWAVE_CLOCK=rtc", "KRONWAVE_SYSTEM_CLOCK=$ROOT/system-clock",
             "KRONWAVE_ADJTIME=$ROOT/adjtime", "KRONWAVE_TIMESYNC=$ROOT/timesync", "TZ=" + zone_};
    c.env.insert(c.env.end(), env.begin(), env.end());
    e2e::RunResult result = sandbox_.run(c);
    int status = WIFEXITED(result.wait_status) ? WEXITSTATUS(result.wait_status) : -1;
    return {result.stdout_text, result.stderr_text, status};
  }

  static std::string example_config() {
    return text_of(std::string(KW_SOURCE_DIR) + "/example/Kronwave.cfg");
  }

 private:
  static constexpr std::string_view KERNEL_OFFSET = "kernel-offset ";
  static std::string kernel_offset_line(int minutes_west) {
    return std::string(KERNEL_OFFSET) + std::to_string(minutes_west) + "\n";
  }

  std::string zone_;
  e2e::Sandbox sandbox_;
};

}  // namespace kw::rtc_test
