#include "tests/fakes/memory_platform.h"

namespace kw::testing {

namespace {

class MemoryInputFile : public InputFile {
 public:
  MemoryInputFile(std::string text, bool locked_elsewhere)
      : text_(std::move(text)), locked_elsewhere_(locked_elsewhere) {}
  std::string_view contents() override { return text_; }
  void lock_file() override {
    if (locked_elsewhere_) throw OperationFailed("locked by another program");
  }
  void unlock_file() override {}

 private:
  std::string text_;
  bool locked_elsewhere_;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::open_for_reading(std::string_view name) {
  if (on_open) on_open(name);
  auto found = files.find(std::string(name));
  if (found == files.end()) throw OperationFailed("no such file");
  return std::make_unique<MemoryInputFile>(found->second, locked_elsewhere.contains(found->first));
}

void MemoryFileSystem::write_file(std::string_view name, std::string_view text) {
  if (unwritable.contains(std::string(name))) throw OperationFailed("cannot write");
  files[std::string(name)] = std::string(text);
}

void MemoryFileSystem::replace_file(std::string_view name, std::string_view text) {
  write_file(name, text);
  ++replacements;
}

void MemoryFileSystem::append_to_file(std::string_view name, std::string_view text) {
  if (unwritable.contains(std::string(name))) throw OperationFailed("cannot append");
  files[std::string(name)] += text;
}

void MemoryFileSystem::delete_file(std::string_view name) {
  if (files.erase(std::string(name)) == 0) throw OperationFailed("no such file");
}

}  // namespace kw::testing
