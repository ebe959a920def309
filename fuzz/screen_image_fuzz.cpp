// Screen-image files: the rows read from any bytes, and both renderings.
#include "common/error_path.h"
#include "fuzz/fuzz_input.h"
#include "linux/console/screen_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<kw::ScreenRow> rows;
  try {
    rows = kw::screen_image_rows(kw::fuzz::input_text(data, size));
  } catch (const kw::OperationFailed&) {
    // A refused image is a valid outcome, not a finding.
    return 0;
  }
  std::string lines = kw::screen_rows_as_lines(rows);
  std::size_t line_count = 0;
  for (char c : lines) line_count += c == '\n';
  // Each row must add exactly one "\n", so a line break let through from the image's own
  // characters would show here as a surplus.
  if (line_count != rows.size()) kw::fuzz::fault("a screen row is not one line");
  (void)kw::screen_rows_as_drawing(rows);
  return 0;
}
