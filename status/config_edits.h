// Edits of the configuration file that the view tells the user to make: the
// file's items with the lines of the file they stand on, and the sed command
// that makes an edit in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kw::status {

// One item of the file and the line of the file it stands on, from 1.
struct PlacedItem {
  std::string text;
  int file_line;
};

// The items as the programs read them, each with its line of the file: a
// line's items are its parts between commas, blank lines hold none.
std::vector<PlacedItem> placed_items(std::string_view text);

// `word` as the shell reads it back as one word: as it is where it holds
// only characters that the shell takes literally, else in single quotes.
std::string shell_word(std::string_view word);

// "run sed -i 'SCRIPT' PATH".
std::string sed_command(const std::string& script, const std::string& path);

// The sed command that makes configuration line n (from 1) of `text` the
// key field of line n followed by `value`, ended by CR LF like every line.
std::string set_line_command(std::string_view text, int n, std::string_view value,
                             const std::string& path);

}  // namespace kw::status
