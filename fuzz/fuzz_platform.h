// The in-memory platform of the whole-run targets: the test doubles of
// tests/fakes/, with a clock that refuses what the real clock refuses and a
// console that plays back key bytes and watches active mode.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock_instant.h"
#include "common/error_path.h"
#include "common/platform.h"
#include "tests/fakes/memory_platform.h"

namespace kw::fuzz {

// Thrown by the harness to end a run that would go on for ever waiting for
// keys that never come (active mode after the last key byte).
struct RunStopped {};

// A stopped clock that validates sets as the platform's clocks do, and
// counts how often it is set: more sets than a change and its undo need with
// no key poll between them is the clock being set over and over.
class FuzzClock : public Clock {
 public:
  explicit FuzzClock(const ClockInstant& start) : now_(start) {}
  ClockInstant read_instant() override { return now_; }
  void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) override;
  // A simulated clock: never read in a zone of its own.
  std::string zone_keeping_summer_time() override { return ""; }

  const ClockInstant& now() const { return now_; }
  int sets_this_pass = 0;  // reset by the console at each key poll

 private:
  void count_set();
  ClockInstant now_;
};

// Keys from bytes as on a pipe: each byte one key, a byte 0 and the byte
// after it one extended key. Every key poll marks the end of an active-mode
// pass; two passes in a row that each move the clock, with no key between
// them, are a fault.
class FuzzConsole : public testing::RecordingConsole {
 public:
  FuzzConsole(std::string_view key_bytes, FuzzClock& clock);
  Key poll_key() override;
  Key wait_key() override;
  // Active mode's pause between passes: a poll, since no time passes here.
  Key wait_key_for(std::chrono::milliseconds) override { return poll_key(); }

 private:
  Key next_key(Key::Kind when_none);
  void end_of_pass();

  std::deque<std::string> keys_;
  FuzzClock& clock_;
  int key_calls_ = 0;
  int idle_polls_ = 0;
  ClockInstant at_last_poll_;
  bool last_pass_moved_clock_ = false;
};

// One program's whole run on memory: clock, files, system and console.
struct FuzzPlatform {
  FuzzPlatform(const ClockInstant& start, std::string_view key_bytes)
      : clock(start), console(key_bytes, clock) {}
  FuzzClock clock;
  testing::FakeSystem system;
  testing::MemoryFileSystem files;
  FuzzConsole console;
  testing::MemoryRunLock run_lock;
  Platform os{clock, system, files, console, run_lock};
};

// The instant of a clock file's first line when it is a stopped clock, and
// `fallback` otherwise.
ClockInstant instant_of(std::string_view clock_line, const ClockInstant& fallback);

// Runs a program, or one of its steps, until it ends. Every way a run ends
// in-process is caught here, and only here: the run's exit status (done for
// a body that returns), or nothing when the harness stopped the run.
std::optional<ExitStatus> run_in_process(const std::function<void()>& body);

}  // namespace kw::fuzz
