// The guard's whole run from a clock, a command tail, a configuration, keys,
// the event file and the fest-day file; active mode included.
#include "fuzz/whole_run.h"
#include "wavewarden/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kw::fuzz::fuzz_whole_run(kw::guard::run_guard, kw::EndingOf::guard, data, size);
  return 0;
}
