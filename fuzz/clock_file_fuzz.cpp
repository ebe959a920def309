// The clock file's first line: what parses must write out and parse back the
// same, and a clock file the real clock accepts shows a date and a time of
// their fixed widths.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/clock_instant.h"
#include "common/error_path.h"
#include "fuzz/fuzz_input.h"
#include "linux/clocks/clock.h"
#include "linux/process/linux_platform.h"

namespace {

constexpr std::size_t DATE_TEXT_WIDTH = 10;  // mm-dd-yyyy
constexpr std::size_t TIME_TEXT_WIDTH = 8;   // hh:mm:ss

bool same_line(const kw::ClockFileLine& a, const kw::ClockFileLine& b) {
  if (a.kind != b.kind) return false;
  return a.kind == kw::ClockFileLine::Kind::running ? a.offset_seconds == b.offset_seconds
                                                    : a.instant == b.instant;
}

const std::string& clock_path() {
  static const std::string path = [] {
    char pattern[] = "/tmp/kw-fuzz-clock-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    return std::string(pattern) + "/clock";
  }();
  return path;
}

void check_real_clock(std::string_view text) {
  std::ofstream(clock_path(), std::ios::binary | std::ios::trunc) << text;
  kw::FileClock clock(clock_path());
  try {
    if (clock.clock_date_text().size() != DATE_TEXT_WIDTH) kw::fuzz::fault("date text width");
    if (clock.clock_time_text().size() != TIME_TEXT_WIDTH) kw::fuzz::fault("time text width");
  } catch (const kw::PlatformError&) {
  } catch (const kw::OperationFailed&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = kw::fuzz::input_text(data, size);
  std::optional<kw::ClockFileLine> line = kw::parse_clock_file(text);
  if (!line) return 0;
  std::optional<kw::ClockFileLine> again = kw::parse_clock_file(kw::clock_file_text(*line));
  if (!again || !same_line(*line, *again)) kw::fuzz::fault("a clock file line reads back changed");
  check_real_clock(text);
  return 0;
}
