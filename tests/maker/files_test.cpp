// The maker's files taking their names when a name fails: the test is
// linked with the renames wrapped, so that the rename onto a chosen name
// fails, or the file system cannot exchange two names.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "maker/files.h"
#include "maker/refusal.h"
#include "tests/linux/temp_dir.h"

namespace {

// A rename onto a name ending in this fails with EIO.
std::string failing_name;
// RENAME_EXCHANGE fails with EINVAL, as on a file system without it.
bool no_exchange = false;

bool fails(const char* to) {
  return !failing_name.empty() && std::string_view(to).ends_with(failing_name);
}

}  // namespace

extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_renameat2(int from_dir, const char* from, int to_dir, const char* to,
                                unsigned flags);

extern "C" int __wrap_rename(const char* from, const char* to) {
  if (fails(to)) {
    errno = EIO;
    return -1;
  }
  return __real_rename(from, to);
}

extern "C" int __wrap_renameat2(int from_dir, const char* from, int to_dir, const char* to,
                                unsigned flags) {
  if (fails(to) || (no_exchange && (flags & RENAME_EXCHANGE))) {
    errno = fails(to) ? EIO : EINVAL;
    return -1;
  }
  return __real_renameat2(from_dir, from, to_dir, to, flags);
}

namespace kw::maker {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

class FilesTakingNames : public ::testing::Test {
 protected:
  void TearDown() override {
    failing_name.clear();
    no_exchange = false;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Two old files and two new ones, the new ones after each old one.
  std::vector<FileText> four_files() const {
    write_text(dir / "a.krw", "old a\r\n");
    write_text(dir / "c.krw", "old c\r\n");
    return {{dir / "a.krw", "new a\r\n"},
            {dir / "b.krw", "new b\r\n"},
            {dir / "c.krw", "new c\r\n"},
            {dir / "d.krw", "new d\r\n"}};
  }

  TempDir dir;
};

TEST_F(FilesTakingNames, AFailingNameTakesTheEarlierOnesBack) {
  std::vector<FileText> files = four_files();
  failing_name = "/d.krw";
  try {
    write_files_whole(files);
    FAIL() << "no refusal";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal.status, ExitStatus::not_understood);
    EXPECT_EQ(std::string(refusal.what()),
              "cannot write " + (dir / "d.krw") + ": Input/output error");
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"a.krw", "c.krw"}));
  EXPECT_EQ(read_text(dir / "a.krw"), "old a\r\n");
  EXPECT_EQ(read_text(dir / "c.krw"), "old c\r\n");
}

TEST_F(FilesTakingNames, WithoutExchangeTheOldFilesAreReplaced) {
  std::vector<FileText> files = four_files();
  no_exchange = true;
  write_files_whole(files);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.krw", "b.krw", "c.krw", "d.krw"}));
  for (const FileText& file : files) EXPECT_EQ(read_text(file.path), file.text) << file.path;
}

}  // namespace
}  // namespace kw::maker
