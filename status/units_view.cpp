#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "status/labels.h"
#include "status/steps.h"

namespace kw::status {

namespace {

// Where the machine's file tree begins, for tests a stand-in.
constexpr const char* SYSTEMD_ROOT_VARIABLE = "KRONWAVE_SYSTEMD_ROOT";
// What systemd leaves while it runs the machine.
constexpr std::string_view SYSTEMD_RUNNING = "run/systemd/system";
// Where enablement links stand: one directory per unit that wants others.
constexpr std::string_view ENABLED_UNITS_DIR = "etc/systemd/system";
constexpr std::string_view WANTS_SUFFIX = ".wants";

// The units that make the changes: the boot run, and the hourly run for a
// machine that stays on.
constexpr std::array<std::string_view, 2> GUARD_UNITS = {"wavewarden.service",
                                                         "wavewarden-switch.timer"};

std::string systemd_root() {
  const char* root = std::getenv(SYSTEMD_ROOT_VARIABLE);
  std::string path = root != nullptr && *root != '\0' ? root : "/";
  if (path.back() != '/') path += '/';
  return path;
}

// Enabled: a link to it in any UNIT.wants directory.
bool unit_enabled(const std::string& root, std::string_view unit) {
  std::error_code error;
  std::filesystem::directory_iterator wants(root + std::string(ENABLED_UNITS_DIR), error);
  for (; !error && wants != std::filesystem::directory_iterator(); wants.increment(error)) {
    if (!wants->path().filename().string().ends_with(WANTS_SUFFIX)) continue;
    struct stat link {};
    if (::lstat((wants->path() / unit).c_str(), &link) == 0) return true;
  }
  return false;
}

}  // namespace

void show_units(StatusState& state) {
  std::string root = systemd_root();
  struct stat running {};
  if (::stat((root + std::string(SYSTEMD_RUNNING)).c_str(), &running) != 0) return;
  std::string disabled;
  for (std::string_view unit : GUARD_UNITS) {
    if (!unit_enabled(root, unit)) disabled.append(disabled.empty() ? "" : " ").append(unit);
  }
  state.report.show(UNITS_LABEL, disabled.empty() ? "enabled" : "not enabled: " + disabled);
  if (disabled.empty()) return;
  state.report.wrong("systemd runs the machine, but not enabled: " + disabled,
                     "run systemctl enable " + disabled);
}

}  // namespace kw::status
