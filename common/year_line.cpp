#include "common/year_line.h"

#include "common/error_path.h"

namespace kw::year_line {

namespace {
// The guard reads at most this many items looking for the year line.
constexpr int ITEMS_READ = 10;
}  // namespace

bool is_comment_or_heading(std::string_view item) {
  return item.starts_with(COMMENT_MARK) || item.starts_with(HEADING_MARK);
}

std::optional<std::string> first_year_item(ItemReader& reader) {
  for (int i = 1; i <= ITEMS_READ; ++i) {
    std::optional<std::string> item = reader.next_item();
    if (!item) operation_failed("the event file ends before its year line");
    if (!is_comment_or_heading(*item)) return item;
  }
  return std::nullopt;
}

}  // namespace kw::year_line
