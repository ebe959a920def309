// The terminal's key sequences, as they follow an ESC.
#include "fuzz/fuzz_input.h"
#include "linux/console/key_sequences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kw::scan_code_of_sequence(kw::fuzz::input_text(data, size));
  return 0;
}
