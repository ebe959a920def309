#include "common/bootgate.h"

#include "common/items.h"

namespace kw {

std::string last_scratch_item(InputFile& scratch) {
  ItemReader reader(scratch);
  std::string kept;
  // Line breaks after the last item lead to the end of the file, not to
  // another item.
  while (std::optional<std::string> item = reader.next_item()) kept = std::move(*item);
  return kept;
}

}  // namespace kw
