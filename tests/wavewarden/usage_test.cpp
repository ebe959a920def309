// --help names every option word, so that the usage cannot drift from the
// table; it reads no configuration.
#include <gtest/gtest.h>

#include "tests/fakes/memory_platform.h"
#include "tests/unit/usage_words.h"
#include "wavewarden/startup.h"

namespace kw::guard {
namespace {

TEST(GuardUsage, NamesEveryOptionWord) {
  testing::MemoryPlatform platform{"07-14-1995", "12:00:00"};
  platform.system.arguments = {"--help"};
  run_guard(platform.os);
  EXPECT_TRUE(platform.console.output.starts_with("Usage: wavewarden ")) << platform.console.output;
  EXPECT_EQ(testing::words_missing_from(platform.console.output, option_words()),
            std::vector<std::string_view>{});
}

}  // namespace
}  // namespace kw::guard
