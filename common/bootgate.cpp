#include "common/bootgate.h"

#include <memory>

#include "common/items.h"

namespace kw {

std::string last_scratch_item(FileSystem& files) {
  std::unique_ptr<InputFile> file = files.open_for_reading(SCRATCH_FILE);
  ItemReader reader(*file);
  std::string kept;
  // Line breaks after the last item lead to the end of the file, not to
  // another item.
  while (std::optional<std::string> item = reader.next_item()) kept = std::move(*item);
  return kept;
}

}  // namespace kw
