/*
 * Cuts one fuzz input into its parts, lays them out as clock, command tail, keys and in-memory
 * files, and calls the program on them. Afterwards the console output is checked against the exit
 * status, and the configuration file is read back if the program changed it.
 */
#include "fuzz/whole_run.h"

#include <string>

#include "common/config.h"
#include "common/error_path.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/oracles.h"

namespace kw::fuzz {

namespace {

constexpr std::string_view CONFIG_DIR = "/cfg/";
constexpr std::string_view EVENT_FILE = "/cfg/Kronwave.krw";
constexpr ClockInstant DEFAULT_START{{1995, 3, 26}, {14, 20, 5}, 0};

// Line 10 of the configuration, where it can be read.
std::string fest_file_name(const std::string& config_bytes) {
  try {
    return config_value(read_config_text(config_bytes), LINE_FEST_FILE);
  } catch (const OperationFailed&) {
    // An unreadable configuration names no fest-day file; the run still goes ahead without one.
    return "";
  }
}

}  // namespace

void fuzz_whole_run(void (*program)(Platform&), EndingOf of, const std::uint8_t* data,
                    std::size_t size) {
  std::vector<std::string> parts = input_parts(data, size, WHOLE_RUN_PARTS);
  FuzzPlatform platform(instant_of(parts[PART_CLOCK], DEFAULT_START), parts[PART_KEYS]);
  platform.system.environment = {"KRONWAVE=" + std::string(CONFIG_DIR)};
  platform.system.tail = parts[PART_TAIL];

  std::string config_path = std::string(CONFIG_DIR) + std::string(CONFIG_FILE_NAME);
  const std::string& config_bytes = parts[PART_CONFIG];
  platform.files.files[config_path] = config_bytes;
  platform.files.files[std::string(EVENT_FILE)] = parts[PART_EVENT_FILE];
  std::string fest_file = fest_file_name(config_bytes);
  if (!fest_file.empty() && !platform.files.files.contains(fest_file)) {
    platform.files.files[fest_file] = parts[PART_FEST_FILE];
  }

  std::optional<ExitStatus> status = run_in_process([&] { program(platform.os); });
  // A run that the harness stopped has no status to check.
  if (status) check_exit_status(of, platform.console.output, *status);

  auto config = platform.files.files.find(config_path);
  // Unchanged bytes are the fuzzer's own and may be malformed, so they are not checked.
  if (config != platform.files.files.end() && config->second != config_bytes) {
    check_written_config(config->second);
  }
}

}  // namespace kw::fuzz
