#include "common/bootgate.h"

#include "common/items.h"

namespace kw {

namespace {
// The most of the boot program's output that is read, as much as a
// configuration holds; it prints a line or two.
constexpr std::size_t BOOTGATE_OUTPUT_MOST_BYTES = 64 * 1024;
}  // namespace

std::string last_scratch_item(InputFile& scratch) {
  ItemReader reader(scratch, BOOTGATE_OUTPUT_MOST_BYTES);
  std::string kept;
  // Line breaks after the last item lead to the end of the file, not to
  // another item.
  while (std::optional<std::string> item = reader.next_item()) kept = std::move(*item);
  return kept;
}

}  // namespace kw
