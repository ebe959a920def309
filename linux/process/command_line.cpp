/*
 * Reads command lines as text, without running or changing them. The views and positions it
 * returns refer to the caller's line, so that line must outlive the views. The closing redirection
 * builds on the scan for all redirections: it takes the last span found and looks at what stands
 * around it.
 */
#include "linux/process/command_line.h"

#include "linux/files/file_names.h"

namespace kw {

namespace {

constexpr std::string_view INTERPRETER_PREFIXES[] = {"command /c ", "command.com /c "};
constexpr std::string_view TYPE_WORD = "type ";  // the built-in display: "type" and a blank

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

// Takes one "command /c " or "command.com /c " (any case) off the front.
bool take_interpreter_prefix(std::string_view& line) {
  for (std::string_view prefix : INTERPRETER_PREFIXES) {
    if (line.size() >= prefix.size() &&
        same_name_ignoring_case(line.substr(0, prefix.size()), prefix)) {
      line.remove_prefix(prefix.size());
      return true;
    }
  }
  return false;
}

// A character that ends a word of the shell's command language.
bool ends_shell_word(char c) {
  return is_blank(c) || c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' ||
         c == ')' || c == '\n';
}

}  // namespace

std::string_view without_interpreter_prefixes(std::string_view line) {
  // Each round takes at least 11 characters off, so the loop ends: "COMMAND /C command.com /c dir"
  // becomes "dir".
  while (take_interpreter_prefix(line)) {
  }
  return line;
}

std::optional<std::string_view> typed_file_name(std::string_view line) {
  if (line.size() < TYPE_WORD.size() ||
      !same_name_ignoring_case(line.substr(0, TYPE_WORD.size()), TYPE_WORD)) {
    return std::nullopt;
  }
  // The name may be empty: "type " gives an empty name, while a bare "type" gives nothing.
  return skip_blanks(line.substr(TYPE_WORD.size()));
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
      // The span covers the name alone: "dir > ./test" gives start 8 and length 4.
      at += 2;
    }
    if (same_name_ignoring_case(target, SCRATCH_FILE)) found.push_back({at, target.size()});
    at = end;
  }
  return found;
}

std::optional<std::size_t> closing_scratch_redirection(std::string_view line) {
  std::vector<TextSpan> spans = scratch_redirections(line);
  if (spans.empty()) return std::nullopt;
  const TextSpan& last = spans.back();
  std::string_view after = line.substr(last.start + last.length);
  if (!skip_blanks(after).empty()) return std::nullopt;
  // The span starts at the name, so the search goes back from there to its operator: in "dir >
  // test" from 6 to 4.
  std::size_t at = line.rfind('>', last.start);
  // In ">>" the search stops at the second sign, so the character before tells appending, "&>" and
  // a numbered descriptor from a plain ">".
  bool standard_output_only = at == 0 || !(line[at - 1] == '>' || line[at - 1] == '&' ||
                                           (line[at - 1] >= '0' && line[at - 1] <= '9'));
  if (at + 1 < line.size() && line[at + 1] == '|') standard_output_only = false;
  if (!standard_output_only) return std::nullopt;
  return at;
}

}  // namespace kw
