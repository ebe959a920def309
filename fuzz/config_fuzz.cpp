// The configuration reader and rewrite. Input: the file's bytes, then a
// value for line 14 (as -KRW stores one). A save that succeeds must write a
// text that reads back as the same 23 items.
#include "common/config.h"
#include "common/error_path.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/oracles.h"
#include "tests/fakes/memory_platform.h"

namespace {

constexpr const char* CONFIG_DIR = "/cfg/";
constexpr const char* CONFIG_PATH = "/cfg/Kronwave.cfg";

void save_and_check(kw::ConfigFile config) {
  // A save writes nothing when its text is the one read; forget that text so
  // the rewrite itself is what is checked.
  config.stored_text.clear();
  kw::testing::MemoryFileSystem files;
  try {
    kw::save_config(files, CONFIG_DIR, config);
  } catch (const kw::OperationFailed&) {
    return;
  }
  kw::fuzz::check_saved_config(config, files.files[CONFIG_PATH]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = kw::fuzz::input_parts(data, size, 2);
  kw::testing::MemoryFileSystem files;
  files.files[CONFIG_PATH] = parts[0];
  kw::ConfigFile config;
  try {
    config = kw::load_config(files, CONFIG_DIR);
  } catch (const kw::OperationFailed&) {
    return 0;
  }
  (void)kw::check_config_columns(config, kw::Program::tool);
  (void)kw::check_config_columns(config, kw::Program::guard);
  save_and_check(config);
  kw::set_config_line(config, kw::LINE_EVENT_FILE, parts[1]);
  save_and_check(config);
  return 0;
}
