// The programs' terminate handler. run_program catches every exception, so
// a terminate is a fault of the program itself (an exception out of a
// destructor or a noexcept function): one line on standard error, then
// abort. Defined here, it keeps the C++ library's own handler, and with it
// the library's symbol demangler (some 45 KiB that every run would hold in
// memory), out of the programs. Linked into the two programs only.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  constexpr std::string_view TEXT = "the program ended on an unexpected error\n";
  std::string_view name = program_invocation_short_name;
  bool written = ::write(STDERR_FILENO, name.data(), name.size()) >= 0 &&
                 ::write(STDERR_FILENO, ": ", 2) >= 0 &&
                 ::write(STDERR_FILENO, TEXT.data(), TEXT.size()) >= 0;
  (void)written;
  std::abort();
}

}  // namespace __gnu_cxx
