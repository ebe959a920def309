// How the command interpreter reads a command line: the "command /c"
// prefixes it takes off, its built-in file display, and redirections into
// the file "test".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kw {

// A redirection into "test" in the current directory (any case) never
// writes through a symbolic link.
inline constexpr std::string_view SCRATCH_FILE = "test";

// The line without its leading "command /c " and "command.com /c "
// prefixes (any case), one after the other.
std::string_view without_interpreter_prefixes(std::string_view line);

// The file name of a built-in display ("type" and a blank, any case, then the
// name, its leading blanks skipped); nothing for any other line.
std::optional<std::string_view> typed_file_name(std::string_view line);

// Where a redirection (">" or ">>") names SCRATCH_FILE (any case).
struct TextSpan {
  std::size_t start = 0;
  std::size_t length = 0;
  bool operator==(const TextSpan&) const = default;
};
std::vector<TextSpan> scratch_redirections(std::string_view line);

// Where the line's closing "> test" (standard output into SCRATCH_FILE,
// nothing after it but blanks) begins; nothing when it ends otherwise.
std::optional<std::size_t> closing_scratch_redirection(std::string_view line);

}  // namespace kw
