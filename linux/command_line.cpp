/*
 * Cuts command lines apart by text alone. The results are views or offsets into the caller's line,
 * so they hold only while that line does. Interpreter prefixes come off through take_word, which
 * moves its view only on a full match; the other two functions find the file a type command names
 * and the redirections to the scratch file.
 */
#include "linux/command_line.h"

#include "linux/file_names.h"

namespace kw {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trim_blanks(std::string_view text) {
  text = skip_blanks(text);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Takes `word` (any case) off the front of `text` when a blank or the end
// follows it.
bool take_word(std::string_view& text, std::string_view word) {
  if (text.size() < word.size() || !same_name_ignoring_case(text.substr(0, word.size()), word)) {
    return false;
  }
  std::string_view rest = text.substr(word.size());
  if (!rest.empty() && !is_blank(rest.front())) return false;
  text = skip_blanks(rest);
  return true;
}

bool take_interpreter_prefix(std::string_view& line) {
  std::string_view rest = skip_blanks(line);
  // Works on a copy of the view, so "command" without "/c" leaves the line untouched. In
  // "command.com /c dir" the first try fails on the dot, the second matches.
  if (!take_word(rest, "command") && !take_word(rest, "command.com")) return false;
  if (!take_word(rest, "/c")) return false;
  line = rest;
  return true;
}

// A character that ends a word of the shell's command language.
bool ends_shell_word(char c) {
  return is_blank(c) || c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' ||
         c == ')' || c == '\n';
}

}  // namespace

std::string_view without_interpreter_prefixes(std::string_view line) {
  // Prefixes may nest; each turn that succeeds shortens the line, so the loop ends.
  while (take_interpreter_prefix(line)) {
  }
  return line;
}

std::optional<std::string_view> typed_file_name(std::string_view line) {
  constexpr std::string_view TYPE_WORD = "type";
  line = skip_blanks(line);
  // The size test makes the index valid. A bare "type" gives nothing, "type " an empty name.
  if (line.size() <= TYPE_WORD.size() || !is_blank(line[TYPE_WORD.size()]) ||
      !same_name_ignoring_case(line.substr(0, TYPE_WORD.size()), TYPE_WORD)) {
    return std::nullopt;
  }
  return trim_blanks(line.substr(TYPE_WORD.size()));
}

std::vector<TextSpan> scratch_redirections(std::string_view line) {
  std::vector<TextSpan> found;
  std::size_t at = 0;
  while ((at = line.find('>', at)) != std::string_view::npos) {
    ++at;
    if (at < line.size() && (line[at] == '>' || line[at] == '|')) ++at;
    while (at < line.size() && is_blank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !ends_shell_word(line[end])) ++end;
    std::string_view target = line.substr(at, end - at);
    if (target.substr(0, 2) == "./") {
      target.remove_prefix(2);
      at += 2;
    }
    if (same_name_ignoring_case(target, SCRATCH_FILE)) found.push_back({at, target.size()});
    // Resumes on the ending character itself, so in ">a>b" the second ">" is still found.
    at = end;
  }
  return found;
}

}  // namespace kw
