// Whether a program's --help names every word of its dispatch table: a word
// counts where a token of the usage, upper-cased as the command line is,
// begins with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace kw::testing {

inline std::vector<std::string_view> words_missing_from(
    std::string_view usage, const std::vector<std::string_view>& words) {
  constexpr std::string_view TOKEN_BEFORE = " ,\"\n";
  std::string text = upper(usage);
  std::vector<std::string_view> missing;
  for (std::string_view word : words) {
    bool found = false;
    for (std::size_t at = text.find(word); at != std::string::npos && !found;
         at = text.find(word, at + 1)) {
      found = at == 0 || TOKEN_BEFORE.find(text[at - 1]) != std::string_view::npos;
    }
    if (!found) missing.push_back(word);
  }
  return missing;
}

}  // namespace kw::testing
