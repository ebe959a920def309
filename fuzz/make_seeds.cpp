// Writes the seed corpora of the fuzz targets from the end-to-end cases: for
// every case the clock, command tail, configuration, keys, event file and
// fest-day file that it lays out, each in the input form of its target.
//
//   make_fuzz_seeds CASES_DIR EXAMPLE_DIR OUT_DIR
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/case_file.h"

namespace fs = std::filesystem;

namespace {

// Must be the byte that input_parts splits on; with another value a target would take the whole
// seed as its first part.
constexpr char PART_SEPARATOR = '\xFF';
constexpr std::string_view CONFIG_LINE_END = "\r\n";
// Counted from 1: value_of skips the first 21 characters of a line.
constexpr std::size_t VALUE_COLUMN = 22;
constexpr int FEST_FILE_LINE = 10;
constexpr int DATE_TYPE_LINE = 19;
constexpr int SHARE_MODE_LINE = 23;
constexpr char ESC = 27;
constexpr std::size_t LONGEST_SEQUENCE = 8;

// Sequences after an ESC that no case types: cursor and function keys, and
// a number far too large for any key.
const std::vector<std::string> KEY_SEQUENCES = {
    "[A", "[B", "OP", "OS", "[5~", "[24~", "[1;5C", "[[A", "[[E", "[99999999999999~",
};

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Text after the last CR LF is dropped: "a\r\nb" gives the one line "a".
std::vector<std::string> config_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(CONFIG_LINE_END, start)) != std::string::npos;
       start = end + CONFIG_LINE_END.size()) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Line numbers count from 1. A missing line, or one shorter than 22 characters, gives an empty
// value; one of exactly 22 gives its last character.
std::string value_of(const std::vector<std::string>& lines, int n) {
  if (n > static_cast<int>(lines.size()) || lines[n - 1].size() < VALUE_COLUMN) return "";
  return lines[n - 1].substr(VALUE_COLUMN - 1);
}

// The command tail as the platform makes it from the arguments.
std::string command_tail(const std::vector<std::string>& args) {
  std::string tail;
  // args[0] is the program's name and stays out: {"kronwave", "/d", "05"} ends up as "/D 05".
  for (std::size_t i = 1; i < args.size(); ++i) tail += (i > 1 ? " " : "") + args[i];
  tail.erase(0, tail.find_first_not_of(' ') == std::string::npos ? tail.size()
                                                                 : tail.find_first_not_of(' '));
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail;
}

// The result points into `c`, and is null when the case lays out no such file.
const kw::e2e::FileBlock* file_block(const kw::e2e::Case& c, const std::string& path) {
  for (const kw::e2e::FileBlock& file : c.files) {
    if (file.path == path) return &file;
  }
  return nullptr;
}

// Stores a seed under its target's directory, named by a hash of its bytes. Equal bytes for one
// target therefore share one file, yet count() counts both adds, so it can exceed the number of
// files.
class SeedWriter {
 public:
  explicit SeedWriter(fs::path out) : out_(std::move(out)) {}

  void add(const std::string& target, const std::string& bytes) {
    fs::create_directories(out_ / target);
    std::ostringstream name;
    name << std::hex << std::hash<std::string>{}(bytes);
    std::ofstream(out_ / target / name.str(), std::ios::binary) << bytes;
    ++count_;
  }
  int count() const { return count_; }

 private:
  fs::path out_;
  int count_ = 0;
};

// Empty parts keep their separators, so later parts stay in place: {"a", "", "b"} becomes a, FF,
// FF, b.
std::string joined(const std::vector<std::string>& parts) {
  std::string bytes;
  for (std::size_t i = 0; i < parts.size(); ++i)
    bytes += (i > 0 ? std::string(1, PART_SEPARATOR) : "") + parts[i];
  return bytes;
}

// Makes the seeds of one case for several targets. Files that the case lays out win over those of
// the example directory, and the line values used below are read from the configuration after the
// case's changes.
void add_case(SeedWriter& seeds, const kw::e2e::Case& c, const fs::path& example) {
  std::string base = read_file(example / "Kronwave.cfg");
  std::string config;
  if (!c.no_config) {
    std::vector<std::string> lines = config_lines(base);
    for (const auto& [n, line] : c.config_lines) {
      // Case line numbers count from 1; one outside the example's lines is skipped.
      if (n >= 1 && n <= static_cast<int>(lines.size())) lines[n - 1] = line;
    }
    for (const std::string& line : lines) config += line + std::string(CONFIG_LINE_END);
  }
  // A whole file replaces the line edits, and applies even when no_config left the text empty.
  if (const auto* file = file_block(c, "cfg/Kronwave.cfg")) config = file->text;
  std::vector<std::string> lines = config_lines(config);

  std::string events = read_file(example / "Kronwave.krw");
  if (const auto* file = file_block(c, "cfg/Kronwave.krw")) events = file->text;
  std::string fest_name = value_of(lines, FEST_FILE_LINE);
  std::string fest;
  if (const auto* file = file_block(c, "cwd/" + fest_name)) {
    fest = file->text;
  } else if (fest_name == "Kronwave.fst") {
    fest = read_file(example / "Kronwave.fst");
  }
  std::string keys = c.keys.value_or("");

  const std::string& program = c.args.at(0);
  if (program == "kronwave" || program == "wavewarden") {
    // The order must be that of WholeRunPart in fuzz/whole_run.h.
    seeds.add(program + "_run",
              joined({c.clock, command_tail(c.args), config, keys, events, fest}));
  }
  seeds.add("config", joined({config, value_of(lines, 14)}));
  if (c.expect_config_raw) seeds.add("config", *c.expect_config_raw);
  std::string share = value_of(lines, SHARE_MODE_LINE).substr(0, 1);
  // One leading character carries the share mode, "N" if the line has no value; the clock line and
  // the events follow.
  seeds.add("event_file", (share.empty() ? "N" : share) + c.clock + "\n" + events);
  std::string date_type = value_of(lines, DATE_TYPE_LINE).substr(0, 1);
  if (!fest.empty())
    seeds.add("fest_day", (date_type.empty() ? "1" : date_type) + c.clock + "\n" + fest);
  seeds.add("clock_file", c.clock + "\n");
  if (c.expect_clock) seeds.add("clock_file", *c.expect_clock + "\n");
  // The ESC itself is left out, since the target takes what follows it: keys "x\x1B[A" give the
  // seed "[A". An ESC as the last byte gives none.
  for (std::size_t at = keys.find(ESC); at != std::string::npos; at = keys.find(ESC, at + 1)) {
    if (at + 1 < keys.size()) seeds.add("key_sequence", keys.substr(at + 1, LONGEST_SEQUENCE));
  }
}

// Whole runs of the guard that no case makes: active mode on the spring
// change day, the hour after the change and late in the evening.
void add_active_mode_seeds(SeedWriter& seeds, const fs::path& example) {
  std::string config = read_file(example / "Kronwave.cfg");
  std::string events = read_file(example / "Kronwave.krw");
  std::string fest = read_file(example / "Kronwave.fst");
  for (const char* clock : {"1995-03-26 02:30:00", "1995-03-26 23:30:00", "1995-09-24 03:30:00"}) {
    for (const char* keys : {"", "W", "x\x1B"}) {
      seeds.add("wavewarden_run", joined({clock, "-AC", config, keys, events, fest}));
    }
  }
}

// A screen image of the colour display: one row of text with its colours.
std::string sample_screen_image(unsigned segment, unsigned offset, const std::string& text) {
  // The marker comes first, then segment, offset and cell byte count as 16-bit words, then two
  // bytes per character. Sixteen characters make 32 cell bytes, so their count is written as 20
  // 00.
  constexpr char MARKER = '\xFD';
  std::string cells;
  for (char c : text) cells += std::string{c, '\x1E'};
  // Low byte first: 0xB800 becomes 00 B8.
  auto word = [](unsigned value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  };
  return std::string(1, MARKER) + word(segment) + word(offset) +
         word(static_cast<unsigned>(cells.size())) + cells;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_fuzz_seeds CASES_DIR EXAMPLE_DIR OUT_DIR\n";
    return 2;
  }
  fs::path cases = argv[1], example = argv[2];
  SeedWriter seeds(argv[3]);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(cases)) {
    if (entry.path().extension() == ".case") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the first case file to fail the same on each
  // run.
  std::sort(files.begin(), files.end());
  try {
    for (const fs::path& file : files) {
      for (const kw::e2e::Case& c : kw::e2e::read_case_file(file.string()))
        add_case(seeds, c, example);
    }
  } catch (const std::exception& error) {
    std::cerr << "make_fuzz_seeds: " << error.what() << "\n";
    return 1;
  }
  add_active_mode_seeds(seeds, example);
  for (const std::string& sequence : KEY_SEQUENCES) seeds.add("key_sequence", sequence);
  seeds.add("screen_image", sample_screen_image(0xB800, 160, "Happy birthday \x01"));
  seeds.add("screen_image", sample_screen_image(0xB000, 0, "\xC9\xCD\xBB mono"));
  std::cout << "make_fuzz_seeds: " << seeds.count() << " seeds\n";
  return 0;
}
