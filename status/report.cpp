/*
 * Gathers labelled lines and wrong points, and renders them as aligned text or as one JSON object.
 * Both forms walk the same two lists in the order of adding and change neither. In the JSON form
 * labels go through json_key, and all names and texts from outside through json_string, which
 * keeps the output valid UTF-8 whatever bytes come in. The object's status and the exit status
 * both rest on whether there is a wrong point.
 */
#include "status/report.h"

#include <algorithm>
#include <cstdio>

namespace kw::status {

namespace {

constexpr std::string_view LABEL_END = ": ";
constexpr std::string_view FIX_AFTER = ": ";

// The length of the UTF-8 sequence that starts `text`, or 0 where it starts
// none (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8_sequence_length(std::string_view text) {
  // The text must not be empty, since byte(0) is read before the size is tested.
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  // Bytes 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong
  // forms, so a lead below 0xC2 gives 0. U+20AC is E2 82 AC: the lead gives 3, and the two others
  // pass the mask below.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead > 0xF4 || length == 0 || text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
  if (lead == 0xED && byte(1) >= 0xA0) return 0;  // a surrogate
  if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
  if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

void append_escaped(std::string& json, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
  json += escaped;
}

}  // namespace

void Report::show(std::string_view label, std::string value) {
  lines_.emplace_back(std::string(label), std::move(value));
}

void Report::wrong(std::string point, std::string fix) {
  wrong_points_.push_back({std::move(point), std::move(fix)});
}

// Labels stand right-aligned, as wide as the longest.
std::string Report::text() const {
  // Widths are counted in bytes, which equals columns for ASCII labels. With "Clock" and "Local
  // time" the width is 10, so "Clock" gets five spaces before it.
  std::size_t width = 0;
  for (const auto& [label, value] : lines_) width = std::max(width, label.size());
  std::string text;
  for (const auto& [label, value] : lines_) {
    text.append(width - label.size(), ' ').append(label).append(LABEL_END).append(value) += '\n';
  }
  if (!wrong_points_.empty()) text += '\n';
  for (const WrongPoint& wrong : wrong_points_) {
    text.append(wrong.point);
    if (!wrong.fix.empty()) text.append(FIX_AFTER).append(wrong.fix);
    text += '\n';
  }
  return text;
}

std::string Report::json(std::string_view version) const {
  std::string json = "{\"version\":" + json_string(version);
  for (const auto& [label, value] : lines_) {
    // Keys are not checked for repeats, so labels must differ after json_key and must not give
    // "version", "wrong" or "status".
    json.append(",").append(json_string(json_key(label))).append(":").append(json_string(value));
  }
  json += ",\"wrong\":[";
  for (const WrongPoint& wrong : wrong_points_) {
    // Compares addresses to find the first element, which works because the loop variable is a
    // reference and not a copy.
    if (&wrong != &wrong_points_.front()) json += ',';
    json.append("{\"point\":")
        .append(json_string(wrong.point))
        .append(",\"fix\":")
        .append(json_string(wrong.fix))
        .append("}");
  }
  json.append("],\"status\":")
      .append(exit_status() == ExitStatus::done ? "\"agrees\"" : "\"wrong\"");
  return json + "}\n";
}

std::string json_key(std::string_view label) {
  std::string key;
  bool gap = false;
  for (char c : label) {
    bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit) {
      // A gap counts only once the key has text, and its "_" is written only before a next letter
      // or digit, so none stands at either end.
      gap = !key.empty();
      continue;
    }
    if (gap) key += '_';
    gap = false;
    key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

std::string json_string(std::string_view text) {
  std::string json = "\"";
  for (std::size_t i = 0; i < text.size();) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      json.append("\\").append(1, static_cast<char>(byte));
    } else if (byte < 0x20 || byte == 0x7F) {
      append_escaped(json, byte);
    } else if (byte < 0x80) {
      json += static_cast<char>(byte);
    } else if (std::size_t length = utf8_sequence_length(text.substr(i)); length != 0) {
      json.append(text.substr(i, length));
      // Steps over the whole sequence; the continue keeps the step of one below from being added.
      i += length;
      continue;
    } else {
      // Only this byte is used up, and the next one is tried afresh as a possible lead.
      append_escaped(json, byte);
    }
    ++i;
  }
  return json + "\"";
}

}  // namespace kw::status
