// Where the fields of an event file's year line stand: character positions
// counted from 1 in the item, each field two characters after the year.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/items.h"

namespace kw::year_line {

inline constexpr std::size_t YEAR_AT = 1;
inline constexpr std::size_t YEAR_WIDTH = 4;
inline constexpr std::size_t FIELD_WIDTH = 2;
inline constexpr std::size_t SPRING_MONTH_AT = 7;
inline constexpr std::size_t SPRING_DAY_AT = 13;
inline constexpr std::size_t AUTUMN_MONTH_AT = 19;
inline constexpr std::size_t AUTUMN_DAY_AT = 26;
inline constexpr std::size_t SPRING_HOUR_AT = 31;
inline constexpr std::size_t AUTUMN_HOUR_AT = 34;
// The length of a year line: up to the end of its last field.
inline constexpr std::size_t LINE_LENGTH = AUTUMN_HOUR_AT + FIELD_WIDTH - 1;

inline constexpr std::string_view COMMENT_MARK = ";";
inline constexpr std::string_view HEADING_MARK = "YE";

bool is_comment_or_heading(std::string_view item);

// Where the year line stands: the first item that is neither a comment nor a
// heading, among the first ten; nothing when there is none among them. A
// file whose items end first is a failure (the error path in force).
std::optional<std::string> first_year_item(ItemReader& reader);

}  // namespace kw::year_line
