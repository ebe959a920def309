// Text helpers shared by both programs: everything is held as text and
// numbers are made from texts and back.
#pragma once

#include <string>
#include <string_view>

namespace kw {

// The line end of every text file the programs write.
inline constexpr std::string_view LINE_END = "\r\n";

// The number at the start of a text: leading blanks skipped, an optional
// sign, digits with an optional decimal point; no digits give 0.
double text_value(std::string_view text);

// A blank in front of a number that is not negative, "-" in front of a
// negative one, then its digits; a whole number has no decimal point.
std::string number_text(double value);

// Letters a to z upper-cased, everything else kept.
std::string upper(std::string_view text);

// The last n characters (the whole text when it is shorter).
std::string_view last_chars(std::string_view text, std::size_t n);

// The first n characters (the whole text when it is shorter).
std::string_view first_chars(std::string_view text, std::size_t n);

// Characters from position `from` (counted from 1), at most `count` of them;
// empty past the end.
std::string_view chars_at(std::string_view text, std::size_t from,
                          std::size_t count = std::string_view::npos);

// The character at position `pos` (counted from 1), or 0 past the end.
char char_at(std::string_view text, std::size_t pos);

// The last character, or 0 for the empty text.
char last_char(std::string_view text);

}  // namespace kw
