// The bundled example configuration as a test fixture.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace kw {

inline std::string sample_config_text() {
  std::ifstream file(KW_SOURCE_DIR "/example/Kronwave.cfg", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A configuration of megabytes: `config`, a whole one, over and over.
inline std::string huge_config(const std::string& config) {
  constexpr std::size_t HUGE_SIZE = 8 << 20;
  std::string text;
  while (text.size() < HUGE_SIZE) text += config;
  return text;
}

}  // namespace kw
