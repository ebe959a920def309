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

}  // namespace kw
