/*
 * Builds the sed commands that the view offers as fixes. placed_items ties each configuration item
 * to its line in the file, set_line_command uses that to address the right line, and sed_command
 * passes script and path through shell_word so that the shell hands both on unchanged.
 */
#include "status/config_edits.h"

#include <optional>

#include "common/config.h"
#include "common/items.h"

namespace kw::status {

namespace {
// sed's replacement writes a carriage return where its text says "\r".
constexpr std::string_view SED_CARRIAGE_RETURN = "\\r";
}  // namespace

std::vector<PlacedItem> placed_items(std::string_view text) {
  std::vector<PlacedItem> items;
  int file_line = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++file_line;
    ItemReader reader(line);
    while (std::optional<std::string> item = reader.next_item()) {
      items.push_back({std::move(*item), file_line});
    }
  }
  return items;
}

std::string shell_word(std::string_view word) {
  constexpr std::string_view LITERAL =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._+-=:,@%";
  if (!word.empty() && word.find_first_not_of(LITERAL) == std::string_view::npos) {
    return std::string(word);
  }
  // A single quote closes the quoting, stands escaped and reopens it: it's becomes 'it'\''s'. An
  // empty word becomes ''.
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string sed_command(const std::string& script, const std::string& path) {
  return "run sed -i " + shell_word(script) + " " + shell_word(path);
}

std::string set_line_command(std::string_view text, int n, std::string_view value,
                             const std::string& path) {
  std::vector<PlacedItem> items = placed_items(text);
  int file_line = static_cast<int>(items.size()) >= n ? items[n - 1].file_line : n;
  return sed_command(std::to_string(file_line) + "s/.*/" + std::string(key_field(n)) +
                         std::string(value) + std::string(SED_CARRIAGE_RETURN) + "/",
                     path);
}

}  // namespace kw::status
