// The bytes of one fuzz input, cut into parts. Parts are separated by the
// byte 0xFF, which no text of these programs needs; a missing part is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw::fuzz {

inline constexpr char PART_SEPARATOR = '\xFF';

inline std::vector<std::string> input_parts(const std::uint8_t* data, std::size_t size,
                                            std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    std::size_t end = rest.find(PART_SEPARATOR);
    if (end == std::string_view::npos) break;
    parts.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  parts.emplace_back(rest);
  parts.resize(count);
  return parts;
}

inline std::string_view input_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Stops the fuzzer with a message naming the broken promise.
[[noreturn]] void fault(std::string_view what);

}  // namespace kw::fuzz
