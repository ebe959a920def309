/*
 * Keeps files as strings in a map and hands them out in chunks, so that tests can inspect
 * contents, count bytes read and provoke failures. Opening a file makes a reader that reports its
 * progress back to the file system, which must therefore outlive it. Names listed as unwritable
 * fail before the map is touched.
 */
#include "tests/fakes/memory_platform.h"

namespace kw::testing {

namespace {

class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(std::string text, bool locked_elsewhere, MemoryFileSystem& files)
      : text_(std::move(text)), locked_elsewhere_(locked_elsewhere), files_(files) {}
  std::string_view read_chunk() override {
    // With 10000 bytes and a chunk size of 4096 the reads give 4096, 4096 and 1808 bytes, then an
    // empty chunk at the end.
    std::string_view chunk = std::string_view(text_).substr(at_, files_.chunk_size);
    at_ += chunk.size();
    files_.bytes_read += chunk.size();
    return chunk;
  }
  void lock_file() override {
    if (locked_elsewhere_) operation_failed("locked by another program");
  }
  void unlock_file() override {}

 private:
  // A copy, so replacing or removing the file later doesn't change what an open reader returns.
  std::string text_;
  bool locked_elsewhere_;
  MemoryFileSystem& files_;
  std::size_t at_ = 0;
};

// The number in `length` characters of `text` from `at`.
int number_at(std::string_view text, std::size_t at, std::size_t length) {
  int value = 0;
  for (char c : text.substr(at, length)) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

void FakeClock::stand_at(std::string_view date, std::string_view time) {
  // The text is mm-dd-yyyy but the year goes first: "03-26-1995" gives 1995, 3, 26.
  now_.date = {number_at(date, 6, 4), number_at(date, 0, 2), number_at(date, 3, 2)};
  now_.time = {number_at(time, 0, 2), number_at(time, 3, 2), number_at(time, 6, 2)};
  now_.hundredths = 0;
}

std::unique_ptr<InputFile> MemoryFileSystem::open_for_reading(std::string_view name) {
  if (on_open) on_open(name);
  auto found = files.find(std::string(name));
  if (found == files.end()) operation_failed("no such file");
  return std::make_unique<MemoryInputFile>(found->second, locked_elsewhere.contains(found->first),
                                           *this);
}

bool MemoryFileSystem::create_file(std::string_view name, std::string_view text) {
  if (unwritable.contains(std::string(name))) operation_failed("cannot write");
  // emplace leaves an existing file's text alone and returns false.
  return files.emplace(std::string(name), std::string(text)).second;
}

void MemoryFileSystem::replace_file(std::string_view name, std::string_view text) {
  if (unwritable.contains(std::string(name))) operation_failed("cannot write");
  files[std::string(name)] = std::string(text);
  ++replacements;
}

void MemoryFileSystem::append_to_file(std::string_view name, std::string_view text) {
  if (unwritable.contains(std::string(name))) operation_failed("cannot append");
  // A missing file starts out empty here, so appending creates it.
  files[std::string(name)] += text;
}

void MemoryFileSystem::remove_file(std::string_view name) {
  if (unwritable.contains(std::string(name))) operation_failed("cannot remove");
  files.erase(std::string(name));
}

}  // namespace kw::testing
