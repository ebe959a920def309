#include "linux/clocks/clock_choice.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/config.h"
#include "linux/clocks/clock.h"
#include "linux/files/files.h"
#include "linux/process/linux_platform.h"

namespace kw {

namespace {

constexpr const char* CLOCK_VARIABLE = "KRONWAVE_CLOCK";
constexpr std::size_t ENVIRONMENT_FILE_MOST_BYTES = 64 * 1024;
constexpr std::string_view ENVIRONMENT_FILE_BOUND_TEXT = "64 KiB";

// The environment file's syntax as the service manager reads it.
constexpr std::string_view COMMENT_MARKS = "#;";
constexpr std::string_view LINE_ENDS = "\n\r";
constexpr std::string_view BLANKS = " \t\n\r";
// What a backslash keeps as itself inside double quotes.
constexpr std::string_view ESCAPED_IN_DOUBLE_QUOTES = "\"\\`$";

bool is_one_of(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// Whether `text` is UTF-8 as the service manager takes it: one to four
// bytes a character, no overlong form, no surrogate, no noncharacter,
// nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
  constexpr unsigned char CONTINUATION_MASK = 0xC0;
  constexpr unsigned char CONTINUATION = 0x80;
  constexpr char32_t LARGEST = 0x10FFFF;
  constexpr char32_t SURROGATES_FROM = 0xD800;
  constexpr char32_t SURROGATES_TO = 0xDFFF;
  constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
  constexpr char32_t NONCHARACTERS_FROM = 0xFDD0;
  constexpr char32_t NONCHARACTERS_TO = 0xFDEF;
  constexpr char32_t PLANE_END_MASK = 0xFFFE;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80         ? 1
                         : lead >> 5 == 0x6  ? 2
                         : lead >> 4 == 0xE  ? 3
                         : lead >> 3 == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & CONTINUATION_MASK) != CONTINUATION) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (code < SMALLEST_OF_LENGTH[length] || code > LARGEST ||
        (code >= SURROGATES_FROM && code <= SURROGATES_TO) ||
        (code >= NONCHARACTERS_FROM && code <= NONCHARACTERS_TO) ||
        (code & PLANE_END_MASK) == PLANE_END_MASK) {
      return false;
    }
    i += length;
  }
  return true;
}

// Reads an environment file's text as the service manager does: each
// assignment's name and value, the name without blanks after it, the value
// unquoted and unescaped. The text ends at its first NUL.
class EnvironmentFileReader {
 public:
  explicit EnvironmentFileReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  // The value of the last assignment of `name`, nullopt when none.
  // EnvironmentFileRefused where the service manager would not start the
  // unit (a name or value that is not UTF-8), or where its versions read
  // the text differently (a comment line that ends in a backslash: newer
  // ones end the comment there, older ones go on with the next line).
  std::optional<std::string> last_value_of(std::string_view name) {
    name_ = name;
    for (char c : text_) step(c);
    if (state_ == State::comment_escape_return) comment_ends_in_backslash();
    if (state_ != State::before_name && state_ != State::name && state_ != State::comment &&
        state_ != State::comment_escape) {
      if (state_ == State::value) strip_trailing_blanks();
      end_assignment();
    }
    return found_;
  }

 private:
  enum class State {
    before_name,
    name,
    before_value,
    value,
    value_escape,
    single_quoted,
    double_quoted,
    double_quoted_escape,
    comment,
    comment_escape,
    comment_escape_return,
  };

  void step(char c) {
    switch (state_) {
      case State::before_name:
        if (is_one_of(c, COMMENT_MARKS)) {
          state_ = State::comment;
        } else if (!is_one_of(c, BLANKS)) {
          state_ = State::name;
          key_.assign(1, c);
          key_blanks_from_ = std::string::npos;
        }
        break;
      case State::name:
        if (is_one_of(c, LINE_ENDS)) {
          state_ = State::before_name;  // a line without "=" sets nothing
        } else if (c == '=') {
          if (key_blanks_from_ != std::string::npos) key_.resize(key_blanks_from_);
          state_ = State::before_value;
          value_.clear();
          value_blanks_from_ = std::string::npos;
        } else {
          note_blank(key_, key_blanks_from_, c);
          key_ += c;
        }
        break;
      case State::before_value:
        if (is_one_of(c, LINE_ENDS)) {
          end_assignment();
        } else if (c == '\'') {
          state_ = State::single_quoted;
        } else if (c == '"') {
          state_ = State::double_quoted;
        } else if (c == '\\') {
          state_ = State::value_escape;
        } else if (!is_one_of(c, BLANKS)) {
          state_ = State::value;
          value_ += c;
        }
        break;
      case State::value:
        if (is_one_of(c, LINE_ENDS)) {
          strip_trailing_blanks();
          end_assignment();
        } else if (c == '\\') {
          state_ = State::value_escape;
          value_blanks_from_ = std::string::npos;
        } else {
          note_blank(value_, value_blanks_from_, c);
          value_ += c;
        }
        break;
      case State::value_escape:
        state_ = State::value;
        if (!is_one_of(c, LINE_ENDS)) value_ += c;
        break;
      case State::single_quoted:
        if (c == '\'') {
          state_ = State::before_value;
        } else {
          value_ += c;
        }
        break;
      case State::double_quoted:
        if (c == '"') {
          state_ = State::before_value;
        } else if (c == '\\') {
          state_ = State::double_quoted_escape;
        } else {
          value_ += c;
        }
        break;
      case State::double_quoted_escape:
        state_ = State::double_quoted;
        if (is_one_of(c, ESCAPED_IN_DOUBLE_QUOTES)) {
          value_ += c;
        } else if (c != '\n') {
          value_ += '\\';
          value_ += c;
        }
        break;
      case State::comment:
        if (c == '\\') {
          state_ = State::comment_escape;
        } else if (is_one_of(c, LINE_ENDS)) {
          state_ = State::before_name;
        }
        break;
      // After a backslash in a comment: older versions go on with the
      // comment, newer ones end it at a line end. CR LF ends it in both.
      case State::comment_escape:
        if (c == '\n') comment_ends_in_backslash();
        state_ = c == '\r' ? State::comment_escape_return : State::comment;
        break;
      case State::comment_escape_return:
        if (c != '\n') comment_ends_in_backslash();
        state_ = State::before_name;
        break;
    }
  }

  [[noreturn]] static void comment_ends_in_backslash() {
    throw EnvironmentFileRefused(
        "a comment line ends in a backslash, which systemd versions read differently");
  }

  static void note_blank(const std::string& text, std::size_t& blanks_from, char c) {
    if (!is_one_of(c, BLANKS)) {
      blanks_from = std::string::npos;
    } else if (blanks_from == std::string::npos) {
      blanks_from = text.size();
    }
  }

  void strip_trailing_blanks() {
    if (value_blanks_from_ != std::string::npos) value_.resize(value_blanks_from_);
  }

  void end_assignment() {
    state_ = State::before_name;
    if (!is_utf8(key_) || !is_utf8(value_)) {
      throw EnvironmentFileRefused("an assignment is not UTF-8, and systemd refuses the file");
    }
    if (key_ == name_) found_ = value_;
  }

  std::string_view text_;
  std::string_view name_;
  State state_ = State::before_name;
  std::string key_;
  std::string value_;
  std::size_t key_blanks_from_ = std::string::npos;
  std::size_t value_blanks_from_ = std::string::npos;
  std::optional<std::string> found_;
};

// The text of wavewarden.env, found as the configuration is; nullopt when
// there is none. One longer than its bound is refused whole.
std::optional<std::string> environment_file_text(const std::string& name) {
  LinuxFileSystem files;
  if (!files.file_exists(name)) return std::nullopt;
  std::string text = read_at_most(*files.open_for_reading(name), ENVIRONMENT_FILE_MOST_BYTES + 1);
  if (text.size() > ENVIRONMENT_FILE_MOST_BYTES) {
    throw EnvironmentFileRefused("longer than " + std::string(ENVIRONMENT_FILE_BOUND_TEXT));
  }
  return text;
}

// The choice as a line shows it: a control character as "?".
std::string shown(std::string_view choice) {
  constexpr char FIRST_PRINTABLE = ' ';
  constexpr char DELETE = '\x7f';
  std::string text(choice);
  for (char& c : text) {
    if ((c >= 0 && c < FIRST_PRINTABLE) || c == DELETE) c = '?';
  }
  return text;
}

// The choice, where it names a clock; else PlatformError with the place
// it is made in.
std::string named_clock(std::string choice, const std::string& place) {
  if (!choice_names_a_clock(choice)) {
    throw PlatformError(std::string(CLOCK_VARIABLE) + "=" + shown(choice) + " " + place +
                        " names no clock: choose system, rtc, rtc: and the RTC's absolute "
                        "path, or a clock file's absolute path or one starting ./");
  }
  return choice;
}

}  // namespace

std::string clock_choice_in(std::string_view text) {
  return EnvironmentFileReader(text).last_value_of(CLOCK_VARIABLE).value_or("");
}

std::string clock_choice(System& system) {
  if (const char* chosen = std::getenv(CLOCK_VARIABLE)) {
    return named_clock(chosen, "in the environment");
  }
  std::string name = find_config_dir(system) + std::string(CLOCK_CHOICE_FILE);
  try {
    std::optional<std::string> text = environment_file_text(name);
    return text ? named_clock(clock_choice_in(*text), "in " + name) : "";
  } catch (const EnvironmentFileRefused& refusal) {
    throw PlatformError(name + " is refused: " + refusal.what());
  }
}

}  // namespace kw
