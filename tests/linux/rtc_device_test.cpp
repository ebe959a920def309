// The RTC device where there is none: a file of another kind named as the
// device is no RTC, a missing one is named, and each failure adds one reason
// line. Only files in the test's own directory are named: the usual devices
// are never opened here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "common/error_path.h"
#include "linux/clocks/rtc_device.h"
#include "tests/linux/temp_dir.h"

namespace kw {
namespace {

using testing::CapturedStandardError;
using testing::TempDir;
using testing::write_text;

class RtcDeviceTest : public ::testing::Test {
 protected:
  // The reason line the operation printed; it must fail.
  std::string failure_line(const std::function<void()>& operation) {
    CapturedStandardError error(dir / "stderr");
    EXPECT_THROW(operation(), OperationFailed);
    return error.text();
  }

  TempDir dir;
};

TEST_F(RtcDeviceTest, FileOfAnotherKindIsNoRtc) {
  std::string regular = dir / "regular";
  write_text(regular, "2024-01-01 00:00:00\n");
  std::string directory = dir / "directory";
  ::mkdir(directory.c_str(), 0755);
  std::string fifo = dir / "fifo";
  ::mkfifo(fifo.c_str(), 0644);
  for (const std::string& path : {regular, directory, fifo}) {
    SCOPED_TRACE(path);
    RtcDevice device(path);
    EXPECT_EQ(failure_line([&] { device.read_fields(); }),
              std::string(program_invocation_short_name) + ": cannot read the RTC " + path +
                  ": not an RTC\n");
    EXPECT_EQ(failure_line([&] {
                device.set_fields(ClockInstant{{2024, 3, 31}, {2, 0, 0}, 0});
              }),
              std::string(program_invocation_short_name) + ": cannot set the RTC " + path +
                  ": not an RTC\n");
  }
  EXPECT_EQ(testing::read_text(regular), "2024-01-01 00:00:00\n");
}

TEST_F(RtcDeviceTest, MissingDeviceIsNamedWithTheSystemsReason) {
  std::string missing = dir / "rtc9";
  RtcDevice device(missing);
  EXPECT_EQ(failure_line([&] { device.read_fields(); }),
            std::string(program_invocation_short_name) + ": cannot read the RTC " + missing +
                ": No such file or directory\n");
  EXPECT_EQ(device.name(), "the RTC " + missing);
  EXPECT_EQ(RtcDevice("").name(), "the RTC /dev/rtc or /dev/rtc0");
}

}  // namespace
}  // namespace kw
