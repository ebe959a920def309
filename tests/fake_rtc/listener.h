// The seccomp filter that hands a program's opens, ioctls and closes to the
// fake RTC, and the hand-over of its listener from the program's process to
// the supervisor.
#pragma once

namespace kw::fake_rtc {

// Installs the filter on the calling process (and everything it starts)
// and returns the listener descriptor, or -1 with errno set.
int install_rtc_filter();

// Sends `fd` over a connected Unix socket; false with errno set.
bool send_descriptor(int socket, int fd);
// The descriptor sent over `socket`, or -1 when none came.
int receive_descriptor(int socket);

}  // namespace kw::fake_rtc
