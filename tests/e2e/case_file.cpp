/*
 * Reads a text file of end-to-end test cases into Case values. read_case_file loads all lines,
 * then walks them with one index that the block lambda advances too. A "===" line opens a case, a
 * "---" line opens a block that runs to the next marker, and other lines are "key: value"
 * directives; blocks and directives go to the case opened last. Unknown words throw with the file
 * and line, and the exit status that each case must state is checked at the end.
 */
#include "tests/e2e/case_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kw::e2e {

namespace {

// Splits at spaces outside double quotes; the quotes themselves are dropped, and a backslash has
// no special meaning. The line a "b c" "" gives three arguments: a, then b c, then an empty one.
std::vector<std::string> split_args(const std::string& text) {
  std::vector<std::string> args;
  std::string current;
  bool quoted = false, have = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // Marks an argument as begun even if no character follows, which tells "" from a mere run of
      // spaces.
      have = true;
    } else if (c == ' ' && !quoted) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  if (have) args.push_back(current);
  return args;
}

std::pair<int, std::string> numbered_line(const std::string& text, const std::string& where) {
  std::size_t equals = text.find('=');
  if (equals == std::string::npos) throw std::runtime_error(where + ": expected N=TEXT");
  // Splits at the first "=", so the text may hold more of them: "12=a=b" gives 12 and "a=b".
  return {std::stoi(text.substr(0, equals)), text.substr(equals + 1)};
}

std::string join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  // The end follows the last line too. No lines give an empty text, while one empty line gives
  // just the end.
  for (const std::string& line : lines) text += line + end;
  return text;
}

}  // namespace

std::string decode_escapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    switch (c) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'e':
        out += '\x1b';
        break;
      case '0':
        // One null byte, not the start of an octal number: \012 gives a null and then "12".
        out += '\0';
        break;
      case 'x':
        // Reads the two characters after the x as hexadecimal, so \x41 gives "A". The index then
        // moves past both, and the loop's own step goes to the next character.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default:
        // Any other character stands for itself, which is how a doubled backslash gives a single
        // one.
        out += c;
    }
  }
  return out;
}

std::vector<Case> read_case_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  std::vector<Case> cases;
  std::size_t i = 0;
  // Takes an index from 0 and names the line counted from 1.
  auto where = [&](std::size_t n) { return path + ":" + std::to_string(n + 1); };
  // A block runs to the next "---" or "===" line.
  auto block = [&]() {
    std::vector<std::string> body;
    while (i < lines.size() && !lines[i].starts_with("---") && !lines[i].starts_with("===")) {
      body.push_back(lines[i++]);
    }
    // Empty lines before the next case are not part of the block; "--- end"
    // closes a block whose last line is empty.
    if (i == lines.size() || lines[i].starts_with("===")) {
      while (!body.empty() && body.back().empty()) body.pop_back();
    }
    return body;
  };

  while (i < lines.size()) {
    // The reference stays valid while block() moves i, because lines is not changed after loading.
    const std::string& line = lines[i];
    if (line.starts_with("===")) {
      Case c;
      c.name = line.substr(3);
      while (!c.name.empty() && c.name.front() == ' ') c.name.erase(0, 1);
      c.source = where(i);
      cases.push_back(std::move(c));
      ++i;
      continue;
    }
    // This holds only between blocks: inside a block, block() takes empty lines and lines with "#"
    // as content.
    if (line.empty() || line.starts_with("#")) {
      ++i;
      continue;
    }
    if (cases.empty()) throw std::runtime_error(where(i) + ": text before the first case");
    Case& c = cases.back();
    if (line.starts_with("---")) {
      std::istringstream header(line.substr(3));
      std::string kind, argument;
      header >> kind;
      // The rest of the header is the argument, spaces inside it included: "--- file a b.txt"
      // names "a b.txt".
      std::getline(header >> std::ws, argument);
      // Keeps the header's index for error messages, since block() moves i on.
      std::size_t at = i++;
      std::vector<std::string> body = block();
      // Its body is dropped; the header serves to end the block before it.
      if (kind == "end") {
      } else if (kind == "stdout") {
        c.expect_stdout = join(body, "\n");
      } else if (kind == "stderr") {
        c.expect_stderr = join(body, "\n");
      } else if (kind == "clock") {
        c.expect_clock = body.empty() ? "" : body.front();
      } else if (kind == "config") {
        // Creates the list even for an empty block, so that expecting no lines differs from
        // stating no such block.
        c.expect_config_lines.emplace();
        for (const std::string& b : body)
          c.expect_config_lines->push_back(numbered_line(b, where(at)));
      } else if (kind == "config-raw") {
        // Escapes are decoded after joining, so the line ends are added first and a written \n
        // adds a bare line feed.
        c.expect_config_raw = decode_escapes(join(body, "\r\n"));
      } else if (kind == "log") {
        c.expect_log = join(body, "\r\n");
      } else if (kind == "calls") {
        c.expect_calls = join(body, "\n");
      } else if (kind == "file") {
        c.files.push_back({argument, decode_escapes(join(body, "\r\n"))});
      } else if (kind == "file-lf") {
        c.files.push_back({argument, decode_escapes(join(body, "\n"))});
      } else if (kind == "file-raw") {
        // Nothing is added between lines, so the file's line ends are just those written as
        // escapes.
        c.files.push_back({argument, decode_escapes(join(body, ""))});
      } else if (kind == "expect-file") {
        c.expect_files.push_back({argument, decode_escapes(join(body, "\r\n"))});
      } else if (kind == "present") {
        c.expect_present.insert(c.expect_present.end(), body.begin(), body.end());
      } else if (kind == "absent") {
        c.expect_absent.insert(c.expect_absent.end(), body.begin(), body.end());
      } else {
        throw std::runtime_error(where(at) + ": unknown block '" + kind + "'");
      }
      // i already stands on the next marker or at the end, so the step at the loop's foot would
      // skip that marker.
      continue;
    }
    std::size_t colon = line.find(':');
    std::string key = line.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    // Drops one space only; further ones belong to the value, which matters for keys.
    if (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (key == "run") {
      c.args = split_args(value);
    } else if (key == "status") {
      c.expect_status = std::stoi(value);
    } else if (key == "clock") {
      c.clock = value;
    } else if (key == "keys") {
      c.keys = decode_escapes(value);
    } else if (key == "config") {
      c.config_lines.push_back(numbered_line(value, where(i)));
    } else if (key == "no-config") {
      c.no_config = true;
    } else if (key == "env") {
      c.env.push_back(value);
    } else if (key == "env-unset") {
      c.env_unset.push_back(value);
    } else if (key == "fake") {
      std::size_t blank = value.find(' ');
      // The first word is one field and the rest, decoded, the other; without a space the second
      // is empty.
      c.fakes.push_back({value.substr(0, blank), blank == std::string::npos
                                                     ? ""
                                                     : decode_escapes(value.substr(blank + 1))});
    } else {
      throw std::runtime_error(where(i) + ": unknown directive '" + key + "'");
    }
    ++i;
  }
  // Checked after the whole file is read, because the status line may stand anywhere in its case.
  for (const Case& c : cases) {
    if (!c.expect_status) throw std::runtime_error(c.source + ": the case states no exit status");
  }
  return cases;
}

}  // namespace kw::e2e
