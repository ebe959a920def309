// The tool's whole run from a clock, a command tail, a configuration and keys.
#include "fuzz/whole_run.h"
#include "kronwave/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kw::fuzz::fuzz_whole_run(kw::tool::run_tool, kw::EndingOf::tool, data, size);
  return 0;
}
