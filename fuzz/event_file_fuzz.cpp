// The event file and the change decision. Input: one line of line 23's
// value (one character, "Y" locks the file) followed by a clock line (the
// date and hour of the decision), then the event file's bytes. The decision
// is asked for both clock types.
#include "fuzz/fuzz_input.h"
#include "fuzz/guard_step.h"
#include "wavewarden/year_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [head, event_file] = kw::fuzz::first_line_and_rest(kw::fuzz::input_text(data, size));
  kw::fuzz::GuardStep step(head.substr(head.empty() ? 0 : 1));
  step.platform.files
      .files[std::string(kw::fuzz::GUARD_CONFIG_DIR) + std::string(kw::EVENT_FILE_NAME)] =
      std::string(event_file);
  step.state.share_mode = head.starts_with('Y');
  step.run([&step] {
    kw::guard::YearRule rule = kw::guard::find_year_rule(step.state);
    const kw::ClockInstant& now = step.platform.clock.now();
    std::string day_text = step.state.today.substr(3, 2);
    kw::guard::SwitchMoment moment{static_cast<double>(now.date.month),
                                   static_cast<double>(now.date.day), day_text,
                                   static_cast<double>(now.time.hour)};
    (void)kw::guard::change_due('S', rule, moment);
    (void)kw::guard::change_due('W', rule, moment);
  });
  return 0;
}
