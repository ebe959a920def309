// The fake RTC's state file, for the fake itself and for tests that run
// programs under it. The file is text, one item a line:
//
//   fields YYYY-MM-DD HH:MM:SS   the RTC fields at the anchor
//   since SECONDS                CLOCK_REALTIME seconds (a fraction allowed) at
//                                which the fields held; missing: the file's
//                                modification time
//   busy N                       the next N opens of the device answer EBUSY
//   refuse-set                   RTC_SET_TIME answers EACCES
//   no-valid-time                the RTC lost its time (a dead battery):
//                                RTC_RD_TIME answers EINVAL until a set
//
// The fields advance with real time: fields now = fields + (now - since).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kw::fake_rtc {

using Moment = std::chrono::system_clock::time_point;

// The RTC fields: a date and a time of day without a zone; month 1 to 12.
struct RtcFields {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const RtcFields&) const = default;
};

struct RtcState {
  RtcFields fields;
  std::optional<Moment> since;  // always set once read from a file
  int busy = 0;
  bool refuse_set = false;
  bool no_valid_time = false;
};

// Throws std::runtime_error naming the fault for a missing or bad file.
RtcState read_rtc_state(const std::string& path);
// Rewrites the whole file through a temporary file and a rename.
void write_rtc_state(const std::string& path, const RtcState& state);

// The fields the RTC shows at `moment`.
RtcFields fields_at(const RtcState& state, Moment moment);
// The fields of the state file at this moment.
RtcFields rtc_fields_now(const std::string& path);

// A real date from 1970 to 9999 and a time from 00:00:00 to 23:59:59.
bool holds_real_time(const RtcFields& fields);
// "YYYY-MM-DD HH:MM:SS", and back (nothing for another text or no real time).
std::string format_fields(const RtcFields& fields);
std::optional<RtcFields> parse_fields(std::string_view text);

// The fields as seconds on a line without a zone, for differences.
std::chrono::sys_seconds seconds_of(const RtcFields& fields);
RtcFields fields_of(std::chrono::sys_seconds seconds);

}  // namespace kw::fake_rtc
