#include "fuzz/fuzz_platform.h"

#include "common/error_path.h"
#include "fuzz/fuzz_input.h"

namespace kw::fuzz {

namespace {

// Key polls after the last key byte before the harness stops a run: enough
// for active mode to settle after its last key.
constexpr int IDLE_POLLS_BEFORE_STOP = 8;
// Key polls and waits in one run before the harness calls it a hang.
constexpr int KEY_CALLS_LIMIT = 100000;
// A change and its undo set the clock twice each; more in one pass is the
// clock being set over and over.
constexpr int SETS_IN_ONE_PASS_LIMIT = 4;

}  // namespace

void FuzzClock::set_instant(const ClockInstant& wanted, ClockSetting, ClockType) {
  if (!is_settable_instant(wanted)) operation_failed("the clock refuses the instant");
  now_ = wanted;
  count_set();
}

void FuzzClock::count_set() {
  if (++sets_this_pass > SETS_IN_ONE_PASS_LIMIT) {
    fault("the clock was set over and over with no key poll between");
  }
}

FuzzConsole::FuzzConsole(std::string_view key_bytes, FuzzClock& clock)
    : clock_(clock), at_last_poll_(clock.now()) {
  for (std::size_t i = 0; i < key_bytes.size(); ++i) {
    if (key_bytes[i] == '\0' && i + 1 < key_bytes.size()) {
      keys_.push_back(std::string(key_bytes.substr(i, 2)));
      ++i;
    } else {
      keys_.push_back(std::string(1, key_bytes[i]));
    }
  }
}

void FuzzConsole::end_of_pass() {
  bool moved = !(clock_.now() == at_last_poll_);
  if (moved && last_pass_moved_clock_) fault("active mode changed the clock twice without a key");
  last_pass_moved_clock_ = moved;
  at_last_poll_ = clock_.now();
  clock_.sets_this_pass = 0;
}

Key FuzzConsole::next_key(Key::Kind when_none) {
  if (++key_calls_ > KEY_CALLS_LIMIT) fault("the program waits for keys without end");
  if (keys_.empty()) return Key{when_none, ""};
  Key key{Key::Kind::key, keys_.front()};
  keys_.pop_front();
  last_pass_moved_clock_ = false;
  return key;
}

Key FuzzConsole::poll_key() {
  end_of_pass();
  if (keys_.empty() && ++idle_polls_ > IDLE_POLLS_BEFORE_STOP) throw RunStopped{};
  return next_key(Key::Kind::none);
}

Key FuzzConsole::wait_key() {
  return next_key(Key::Kind::input_ended);
}

ClockInstant instant_of(std::string_view clock_line, const ClockInstant& fallback) {
  std::optional<ClockFileLine> line = parse_clock_file(clock_line);
  if (!line || line->kind != ClockFileLine::Kind::stopped) return fallback;
  return line->instant;
}

std::optional<ExitStatus> run_in_process(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const RunStopped&) {
    return std::nullopt;
  }
  return ExitStatus::done;
}

}  // namespace kw::fuzz
