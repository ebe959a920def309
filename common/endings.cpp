/*
 * Builds an ending's message from its table row, putting the given name in, and prints it line by
 * line.
 */
#include "common/endings.h"

namespace kw {

std::string ending_text(Ending ending, std::string_view name) {
  const EndingRow& row = row_of(ending);
  std::string text(row.text);
  if (!row.name_word.empty()) {
    std::size_t at = text.find(row.name_word);
    if (at != std::string::npos) text.replace(at, row.name_word.size(), name);
  }
  return text;
}

void print_ending(Console& console, Ending ending, std::string_view name) {
  std::string text = ending_text(ending, name);
  std::string_view rest = text;
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    console.print_line(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  // A text that ends in "\n" leaves `rest` empty here, so its message closes with an empty line.
  console.print_line(rest);
}

}  // namespace kw
