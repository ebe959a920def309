/*
 * Gathers chunks until the bound or an empty chunk; the last chunk is cut to fit.
 */
#include "common/file_text.h"

namespace kw {

std::string read_at_most(InputFile& file, std::size_t limit) {
  std::string text;
  while (text.size() < limit) {
    std::string_view chunk = file.read_chunk();
    if (chunk.empty()) break;
    text.append(chunk.substr(0, limit - text.size()));
  }
  return text;
}

}  // namespace kw
