// One run of the guard on the in-memory platform: the example configuration
// with the log off and no fest-day file, and an event file for 1995.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "tests/fakes/memory_platform.h"
#include "tests/unit/sample_config.h"
#include "wavewarden/startup.h"

namespace kw::guard {

inline constexpr const char* CONFIG = "/cfg/Kronwave.cfg";
inline constexpr const char* EVENT_FILE = "/cfg/Kronwave.krw";

class GuardRun : public ::testing::Test {
 protected:
  GuardRun() {
    platform.system.environment = {"KRONWAVE=/cfg/"};
    ConfigFile config = read_config_text(sample_config_text());
    set_config_line(config, LINE_FEST_FILE, "");
    set_config_line(config, LINE_LOG_SWITCH, "N");
    configure(config);
    platform.files.files[EVENT_FILE] = "1995  03    26    09     24   02 03\r\n";
  }

  void configure(const ConfigFile& config) { platform.files.files[CONFIG] = config_text(config); }
  ConfigFile config() { return read_config_text(platform.files.files[CONFIG]); }

  void run(const std::string& tail) { run_on(platform.os, tail); }

  // A run whose services are partly the test's own.
  void run_on(Platform& os, const std::string& tail) {
    platform.system.tail = tail;
    status = ExitStatus::done;
    try {
      run_guard(os);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
  }

  testing::MemoryPlatform platform{"07-14-1995", "12:00:00"};
  ExitStatus status = ExitStatus::done;  // of the last run
};

}  // namespace kw::guard
