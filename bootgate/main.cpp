// This platform's stand-in for the maker's boot program: "/dis" and "/ena"
// are accepted silently, anything else shows how it is called.
#include <unistd.h>

#include <string_view>

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (same_ignoring_case(argv[1], "/dis") || same_ignoring_case(argv[1], "/ena"))) {
    return 0;
  }
  constexpr std::string_view usage = "usage: bootgate /dis | /ena\n";
  ssize_t written = ::write(STDOUT_FILENO, usage.data(), usage.size());
  (void)written;
  return 0;
}
