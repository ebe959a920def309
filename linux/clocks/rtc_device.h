// The hardware clock (RTC) as a device: its fields (a date and a time of
// day, whole seconds, no zone) read and set through the RTC ioctls. Each
// read or set opens the device, makes one call and closes it again, since
// the device admits one open at a time.
#pragma once

#include <optional>
#include <string>

#include "common/clock_instant.h"

namespace kw {

class RtcDevice {
 public:
  // The device at `path`; empty for the usual one: /dev/rtc, else /dev/rtc0.
  explicit RtcDevice(std::string path);

  // The fields as the RTC holds them, hundredths 00. A failure (no device,
  // no right to open it, a file that is not an RTC) adds its reason line on
  // standard error and goes to the error path in force.
  ClockInstant read_fields() const;
  // The fields; nothing where the RTC holds no valid time (RTC_RD_TIME
  // answers EINVAL after its battery died). Other failures as read_fields.
  std::optional<ClockInstant> read_valid_fields() const;
  // Sets the fields (its hundredths are not kept); fails like read_fields,
  // and also without the right to set the clock.
  void set_fields(const ClockInstant& fields) const;

  // The device as a user names it in a message.
  std::string name() const;

 private:
  class Opened;
  Opened open_device(std::string_view what) const;

  std::string path_;
};

}  // namespace kw
