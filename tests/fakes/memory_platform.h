// In-memory platform services for unit tests: a stopped clock, files in a
// map, a console that records what it prints and plays back keys, and a
// system that records the commands it is asked to run.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/error_path.h"
#include "common/platform.h"

namespace kw::testing {

class FakeClock : public Clock {
 public:
  // A clock standing at `date` (mm-dd-yyyy) and `time` (hh:mm:ss).
  FakeClock(std::string_view date, std::string_view time) { stand_at(date, time); }
  ClockInstant read_instant() override { return now_; }
  void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) override {
    if (refuse_sets) operation_failed("clock refused");
    if (!is_settable_instant(wanted)) operation_failed("not a settable instant");
    now_ = wanted;
    last_setting = what;
    last_type = type_after;
    ++sets;
  }
  std::string zone_keeping_summer_time() override { return summer_time_zone; }
  ClockRunning running() override { return ClockRunning::stopped; }

  // Moves the clock without counting as a setting by a program.
  void stand_at(std::string_view date, std::string_view time);
  void set_clock_date(std::string_view date) { stand_at(date, clock_time_text()); }
  void set_clock_time(std::string_view time) { stand_at(clock_date_text(), time); }

  bool refuse_sets = false;
  std::string summer_time_zone;  // empty: the clock's zone keeps no summer time
  int sets = 0;
  ClockSetting last_setting = ClockSetting::new_time;
  ClockType last_type = ClockType::winter;

 private:
  ClockInstant now_;
};

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> locked_elsewhere;
  std::set<std::string> unwritable;
  int replacements = 0;                           // successful replace_file calls
  std::function<void(std::string_view)> on_open;  // told every name opened for reading
  // How many bytes a file hands out at a time, and how many it has so far.
  std::size_t chunk_size = 4096;
  std::size_t bytes_read = 0;

  std::unique_ptr<InputFile> open_for_reading(std::string_view name) override;
  bool file_exists(std::string_view name) override { return files.contains(std::string(name)); }
  bool create_file(std::string_view name, std::string_view text) override;
  void replace_file(std::string_view name, std::string_view text) override;
  void append_to_file(std::string_view name, std::string_view text) override;
  void remove_file(std::string_view name) override;
  bool same_file(std::string_view a, std::string_view b) override {
    return a == b && file_exists(a);
  }
};

class FakeSystem : public System {
 public:
  std::vector<std::string> environment;
  std::string tail;
  std::vector<std::string> commands_run;
  std::function<void(std::string_view)> on_command;

  std::string environment_entry(int n) override {
    return n >= 1 && n <= static_cast<int>(environment.size()) ? environment[n - 1] : "";
  }
  std::string command_tail() override { return tail; }
  std::string sole_argument() override { return arguments.size() == 1 ? arguments[0] : ""; }
  std::vector<std::string> arguments;  // as typed; the tail is set apart
  void run_command(std::string_view line) override {
    commands_run.emplace_back(line);
    if (on_command) on_command(line);
  }
  // The command's output is `scratch_output` as it stands once the command
  // has run (on_command may set it); none of the files is touched.
  std::unique_ptr<InputFile> run_command_into_scratch_file(std::string_view line) override {
    run_command(line);
    scratch_.files[SCRATCH] = scratch_output;
    return scratch_.open_for_reading(SCRATCH);
  }
  std::string scratch_output;
  // The bytes of the commands' output that the run has read.
  std::size_t scratch_bytes_read() const { return scratch_.bytes_read; }

  MachineMoment machine_moment() override { return moment; }
  void hold_ending_signals() override { ++holds; }
  void release_ending_signals() override { --holds; }
  MachineMoment moment{"a boot", 0, 0};
  int holds = 0;  // ending signals held: holds minus releases

 private:
  static constexpr const char* SCRATCH = "scratch";
  MemoryFileSystem scratch_;
};

class RecordingConsole : public Console {
 public:
  std::string output;
  std::deque<std::string> keys;

  void print_line(std::string_view text) override {
    output += text;
    output += '\n';
  }
  void print_text(std::string_view text) override { output += text; }
  Key poll_key() override { return keys.empty() ? Key{Key::Kind::none, ""} : take_key(); }
  Key wait_key() override { return keys.empty() ? Key{Key::Kind::input_ended, ""} : take_key(); }
  // No key to give: the whole wait is counted, and no key comes.
  Key wait_key_for(std::chrono::milliseconds at_most) override {
    if (!keys.empty()) return take_key();
    waited += at_most;
    return Key{Key::Kind::none, ""};
  }
  std::chrono::milliseconds waited{0};
  void clear_screen() override {}
  void set_text_colour(int, int) override {}
  void show_screen_image(std::string_view name) override {
    output += "[image " + std::string(name) + "]\n";
  }
  bool typist_sees_output() override { return typist_sees; }
  bool typist_sees = true;

 private:
  Key take_key() {
    Key key{Key::Kind::key, keys.front()};
    keys.pop_front();
    return key;
  }
};

// Records how the run lock is taken and released; `while_released` stands
// for what another run does meanwhile.
class MemoryRunLock : public RunLock {
 public:
  void take(std::string_view config_dir) override {
    events.push_back("take " + run_lock_path(config_dir));
    held = true;
  }
  void release() override {
    events.emplace_back("release");
    held = false;
    if (while_released) while_released();
  }
  std::vector<std::string> events;
  bool held = false;
  std::function<void()> while_released;
};

// All the services together, with a clock standing at `date` and `time`.
struct MemoryPlatform {
  explicit MemoryPlatform(std::string date = "03-26-1995", std::string time = "14:20:05")
      : clock(std::move(date), std::move(time)) {}
  FakeClock clock;
  FakeSystem system;
  MemoryFileSystem files;
  RecordingConsole console;
  MemoryRunLock run_lock;
  Platform os{clock, system, files, console, run_lock};
};

}  // namespace kw::testing
