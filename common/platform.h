// The platform services both programs use: the clock, the environment and
// the command interpreter, files, and the console. Every operation that fails
// calls operation_failed(), which continues in the error path in force
// (common/error_path.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock_instant.h"
#include "common/run_lock.h"

namespace kw {

// Which offset from UTC the clock's fields carry: the clock type of the
// configuration's first line ("S" summer time, anything else winter time).
enum class ClockType { winter, summer };

// What a setting of the clock changes.
enum class ClockSetting {
  // The date or time fields, or the zone: the time itself moves with them.
  new_time,
  // A change of clock type (-S, -W, the guard's change): the fields move by
  // the summer hour while the time itself stays.
  new_clock_type,
};

// How a clock's reading goes on between two runs.
enum class ClockRunning {
  // On its own time base (the RTC, the system clock): only the time since
  // the boot, within one boot, tells how far it went on.
  on_its_own,
  // At a fixed offset from the system clock (a clock file that runs): it
  // goes on exactly as the system clock does, across a restart too.
  with_system_clock,
  // Standing still (a stopped clock file): it shows what it was set to.
  stopped,
};

class SystemClockBeside;

class Clock {
 public:
  virtual ~Clock() = default;
  // The instant the clock shows, read once: date and time from one reading.
  virtual ClockInstant read_instant() = 0;
  // The instant a setting of a date or time field starts from: the one the
  // clock shows; a clock that holds no valid time (an RTC whose battery
  // died) starts from civil time, so that the settings can set it.
  virtual ClockInstant read_instant_to_set() { return read_instant(); }
  // Sets the whole instant in one operation; `type_after` is the clock type
  // the configuration records once the setting is made. A date outside the
  // years 1980 to 2099 or an instant the clock cannot show fails.
  virtual void set_instant(const ClockInstant& wanted, ClockSetting what, ClockType type_after) = 0;
  // The name of the local time zone this clock is read in, when that zone
  // keeps summer time itself (its offset from UTC changes within the clock's
  // current year); empty when it keeps none or the clock is stopped.
  virtual std::string zone_keeping_summer_time() = 0;
  // The system clock this clock keeps beside it (the RTC's); null for a
  // clock that is itself the only one.
  virtual SystemClockBeside* system_clock_beside() { return nullptr; }
  virtual ClockRunning running() { return ClockRunning::on_its_own; }

  // mm-dd-yyyy, fields zero-padded, from one reading.
  std::string clock_date_text() { return clock_date_text_of(read_instant()); }
  // hh:mm:ss from one reading; hundredths of 50 or more raise the seconds by
  // one, never across midnight.
  std::string clock_time_text() { return clock_time_text_of(read_instant()); }
};

// The system clock (UTC) beside a clock whose fields carry the offset of the
// clock type: how the guard finds that someone else moved the clock, or that
// the system read the clock with the other type's offset at start.
class SystemClockBeside {
 public:
  virtual ~SystemClockBeside() = default;
  // When the system clock is reported as synchronised and the clock's
  // fields stand at the other type's offset from it, within the drift
  // of an RTC (common/rtc_offset.h):
  // someone else moved the clock, and its fields carry that type. Nothing
  // otherwise. No clock is moved.
  virtual std::optional<ClockType> type_moved_elsewhere(ClockType recorded) = 0;
  // Whether the clock's fields stand at UTC, an hour off civil time, where
  // the kernel itself writes UTC into the clock (common/rtc_offset.h): the
  // other type read from them was not set elsewhere.
  virtual bool kernel_wrote_utc() { return false; }
  // When the system clock is reported as synchronised and the clock's
  // fields stand at neither type's offset but one hour from civil time (a
  // change made twice): sets the fields to civil time and gives the type
  // that civil time has. Nothing otherwise. The system clock is not moved.
  virtual std::optional<ClockType> set_change_made_twice_right(ClockType recorded) = 0;
  // When the system clock is not reported as synchronised and stands one
  // hour, within the same drift, off the UTC that the clock's fields stand for
  // under `recorded`: steps it that hour; true when it did.
  virtual bool step_stale_system_clock(ClockType recorded) = 0;
  // Tells the system which offset the clock's fields carry now.
  virtual void note_clock_type(ClockType type) = 0;
  // The name of the local time zone when it keeps no summer time in the
  // year of the clock's fields: a change of clock type would take the
  // fields an hour off the zone's time. Empty when it keeps summer time.
  virtual std::string zone_keeping_no_summer_time() = 0;
};

// Where the machine stands: the boot it runs in (the kernel's boot id), the
// time since that boot began (suspend included), and the system clock (UTC),
// read together; times in nanoseconds.
struct MachineMoment {
  std::string boot;
  std::int64_t since_boot = 0;
  std::int64_t system_clock = 0;
};

class InputFile;

class System {
 public:
  virtual ~System() = default;
  // The n-th environment entry (from 1) as name, "=", value; empty past the last.
  virtual std::string environment_entry(int n) = 0;
  // Leading blanks removed, letters a to z upper-cased, the rest as typed.
  virtual std::string command_tail() = 0;
  // The command line's one argument exactly as typed; empty when the line
  // has none or more than one.
  virtual std::string sole_argument() = 0;
  // Runs the line through the command interpreter and waits for it.
  virtual void run_command(std::string_view line) = 0;
  // Runs the line (the boot program's lines) with its standard output going
  // to a scratch file of this run's own that has no name, so no other
  // program can open, replace or delete it; the file is handed back, to be
  // read from its start, and is gone once it is closed.
  virtual std::unique_ptr<InputFile> run_command_into_scratch_file(std::string_view line) = 0;
  virtual MachineMoment machine_moment() = 0;
  // Holds the signals that end a run (SIGTERM, SIGINT, SIGHUP, SIGQUIT):
  // while held they wait; released, one that came meanwhile ends the run.
  virtual void hold_ending_signals() = 0;
  virtual void release_ending_signals() = 0;
};

// A text file open for reading. Closing it (destroying it) ends a lock.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The next bytes of the file as stored, valid until the next call; empty
  // at the end of the file. A file that opened but cannot be read fails here.
  virtual std::string_view read_chunk() = 0;
  virtual void lock_file() = 0;
  virtual void unlock_file() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Only a regular file opens; any other kind fails like a missing file.
  virtual std::unique_ptr<InputFile> open_for_reading(std::string_view name) = 0;
  virtual bool file_exists(std::string_view name) = 0;
  // Creates the file whole with `text`, so that it is never seen empty or
  // cut short; false, with nothing written, when it exists already.
  virtual bool create_file(std::string_view name, std::string_view text) = 0;
  // Replaces the file so that a failure leaves the old text as it was.
  virtual void replace_file(std::string_view name, std::string_view text) = 0;
  virtual void append_to_file(std::string_view name, std::string_view text) = 0;
  // Removes the file, the removal on disk when this returns; a file that
  // does not exist is no failure.
  virtual void remove_file(std::string_view name) = 0;
  // True when both names lead to one existing file.
  virtual bool same_file(std::string_view a, std::string_view b) = 0;
};

// One key from the keyboard. An extended key is two characters, the first of
// code 0.
struct Key {
  enum class Kind { none, key, input_ended };
  Kind kind = Kind::none;
  std::string text;

  bool is(char c) const { return kind == Kind::key && text.size() == 1 && text[0] == c; }
};

class Console {
 public:
  virtual ~Console() = default;
  virtual void print_line(std::string_view text) = 0;
  virtual void print_text(std::string_view text) = 0;
  // Never waits: a key, no key, or the end of input.
  virtual Key poll_key() = 0;
  // Waits for a key, or for the end of input.
  virtual Key wait_key() = 0;
  // Waits at most `at_most` for a key; once input has ended it waits the
  // whole time and gives the end of input.
  virtual Key wait_key_for(std::chrono::milliseconds at_most) = 0;
  virtual void clear_screen() = 0;
  virtual void set_text_colour(int foreground, int background) = 0;
  virtual void show_screen_image(std::string_view file_name) = 0;
  // False when the keys come from a terminal but the output goes elsewhere
  // (a pipe, a file): whoever types cannot see what a prompt asks.
  virtual bool typist_sees_output() = 0;
};

// The services of one run, handed to every step that needs them.
struct Platform {
  Clock& clock;
  System& system;
  FileSystem& files;
  Console& console;
  RunLock& run_lock;
};

}  // namespace kw
