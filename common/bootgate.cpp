#include "common/bootgate.h"

#include <memory>

#include "common/error_path.h"
#include "common/items.h"

namespace kw {

std::string last_scratch_item(FileSystem& files) {
  std::unique_ptr<InputFile> file = files.open_for_reading(SCRATCH_FILE);
  ItemReader reader(file->contents());
  std::string kept;
  while (!reader.at_end()) {
    std::optional<std::string> item = reader.next_item();
    if (!item) throw OperationFailed("read past the end of the scratch file");
    kept = std::move(*item);
  }
  return kept;
}

}  // namespace kw
