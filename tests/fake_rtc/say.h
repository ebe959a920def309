// The fake RTC's own messages on standard error.
#pragma once

#include <iostream>
#include <string_view>

namespace kw::fake_rtc {

inline void say(std::string_view text) {
  std::cerr << "fake_rtc: " << text << std::endl;
}

}  // namespace kw::fake_rtc
