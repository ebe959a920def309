/*
 * Converts between texts and numbers and cuts pieces out of texts. The cutting functions return
 * views into the caller's text, which must outlive them, and clamp or test positions before use.
 */
#include "common/text.h"

#include <cmath>
#include <cstdio>

namespace kw {

double text_value(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  double scale = 0;  // 0 before the decimal point, then 0.1, 0.01, ...
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        // For "12.5" the value is 12 and scale 0.1 here, so 5 adds 0.5. A second point ends the
        // number, as scale is no longer 0.
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  return negative ? -value : value;
}

std::string number_text(double value) {
  std::string sign = value < 0 ? "-" : " ";
  double magnitude = std::fabs(value);
  char digits[64];
  // Whole numbers below this bound print in full; others get seven significant digits, and may
  // take an exponent.
  if (magnitude == std::floor(magnitude) && magnitude < 1e15) {
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
  } else {
    std::snprintf(digits, sizeof digits, "%.7g", magnitude);
  }
  return sign + digits;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string_view last_chars(std::string_view text, std::size_t n) {
  // Tested first because the unsigned subtraction would wrap for a larger n.
  return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string_view first_chars(std::string_view text, std::size_t n) {
  return text.substr(0, n);
}

std::string_view chars_at(std::string_view text, std::size_t from, std::size_t count) {
  // Position 0 would wrap to a huge index and make substr throw.
  if (from == 0 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

char char_at(std::string_view text, std::size_t pos) {
  return pos == 0 || pos > text.size() ? '\0' : text[pos - 1];
}

char last_char(std::string_view text) {
  return text.empty() ? '\0' : text.back();
}

}  // namespace kw
