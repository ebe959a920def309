#include "linux/files/file_names.h"

#include <sys/stat.h>

#include <optional>

#include "linux/files/directory_entries.h"

namespace kw {

namespace {

char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool entry_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name matches `component` ignoring case; the
// first in byte order when there are several, so the choice is always the same.
std::optional<std::string> entry_ignoring_case(const std::string& directory,
                                               std::string_view component) {
  DirectoryEntries entries(directory);
  std::optional<std::string> found;
  for (std::string_view entry_name = entries.next(); !entry_name.empty();
       entry_name = entries.next()) {
    if (same_name_ignoring_case(entry_name, component) && (!found || entry_name < *found)) {
      found = std::string(entry_name);
    }
  }
  return found;
}

std::string joined(const std::string& directory, std::string_view component) {
  if (directory.empty()) return std::string(component);
  if (directory.back() == '/') return directory + std::string(component);
  return directory + "/" + std::string(component);
}

// The path of `component` in the directory `resolved` stands for: the entry
// as written, else one differing in case, else the name as written.
std::string with_component(const std::string& resolved, std::string_view component) {
  std::string exact = joined(resolved, component);
  if (component == "." || component == ".." || entry_exists(exact)) return exact;
  if (auto other = entry_ignoring_case(resolved, component)) return joined(resolved, *other);
  return exact;
}

// Whether the name has no empty component that resolving would drop: no
// "//" and no "/" at the end, except for the root itself.
bool written_in_full(std::string_view name) {
  return name.find("//") == std::string_view::npos && (name.size() <= 1 || name.back() != '/');
}

}  // namespace

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // From the end: the names of one directory often share their start
  // (Kronwave.cfg, Kronwave.chg, Kronwave.log).
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i] && lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

std::string resolve_file_name(std::string_view name) {
  std::string slashed(name);
  for (std::size_t at = slashed.find('\\'); at != std::string::npos;
       at = slashed.find('\\', at + 1)) {
    slashed[at] = '/';
  }
  // An entry that exists as written was found as written component by
  // component on the way; so was the directory of one that does not. One or
  // two look-ups instead of one a component.
  if (written_in_full(slashed)) {
    if (entry_exists(slashed)) return slashed;
    std::size_t last_slash = slashed.rfind('/');
    if (last_slash != std::string::npos && last_slash > 0) {
      std::string directory = slashed.substr(0, last_slash);
      if (entry_exists(directory)) {
        auto other =
            entry_ignoring_case(directory, std::string_view(slashed).substr(last_slash + 1));
        return other ? joined(directory, *other) : slashed;
      }
    }
  }
  std::string resolved = !slashed.empty() && slashed.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start <= slashed.size()) {
    std::size_t end = slashed.find('/', start);
    if (end == std::string::npos) end = slashed.size();
    std::string_view component = std::string_view(slashed).substr(start, end - start);
    start = end + 1;
    if (!component.empty()) resolved = with_component(resolved, component);
  }
  return resolved;
}

}  // namespace kw
