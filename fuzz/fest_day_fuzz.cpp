// The fest-day file. Input: one line of line 19's value (the date order,
// one character) followed by a clock line (today), then the file's bytes.
#include "common/config.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/guard_step.h"
#include "wavewarden/fest_days.h"

namespace {
constexpr const char* FEST_FILE = "Kronwave.fst";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [head, fest_file] = kw::fuzz::first_line_and_rest(kw::fuzz::input_text(data, size));
  kw::fuzz::GuardStep step(head.substr(head.empty() ? 0 : 1));
  step.platform.files.files[FEST_FILE] = std::string(fest_file);
  kw::set_config_line(step.state.config, kw::LINE_DATE_TYPE, head.substr(0, 1));
  step.run([&step] { kw::guard::show_fest_events(step.state, FEST_FILE); });
  return 0;
}
