/*
 * Builds a second program's path from the running executable's own location, then replaces this
 * process's image with it, so the process ID stays the same.
 */
#include "maker/maker_proper.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "maker/command_line.h"

namespace kw::maker {

namespace {

std::string maker_proper() {
  char self[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink adds no terminating NUL, so the string is bounded by the returned length.
  std::string directory = length > 0 ? std::string(self, static_cast<std::size_t>(length)) : "";
  // The cut keeps the slash: /usr/bin/x has its last one at index 8, leaving the nine characters
  // /usr/bin/.
  directory = directory.substr(0, directory.rfind('/') + 1);
  return directory + KW_MAKER_PROPER_FROM_HERE;
}

}  // namespace

ExitStatus run_maker_proper(char** argv) {
  std::string proper = maker_proper();
  ::execv(proper.c_str(), argv);
  std::fprintf(stderr, "%s: cannot run %s: %s\n", PROGRAM, proper.c_str(), std::strerror(errno));
  return ExitStatus::not_understood;
}

}  // namespace kw::maker
