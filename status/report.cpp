#include "status/report.h"

#include <algorithm>

namespace kw::status {

namespace {
constexpr std::string_view LABEL_END = ": ";
}  // namespace

void Report::show(std::string_view label, std::string value) {
  lines_.emplace_back(std::string(label), std::move(value));
}

void Report::wrong(std::string point_and_fix) {
  wrong_points_.push_back(std::move(point_and_fix));
}

// Labels stand right-aligned, as wide as the longest.
std::string Report::text() const {
  std::size_t width = 0;
  for (const auto& [label, value] : lines_) width = std::max(width, label.size());
  std::string text;
  for (const auto& [label, value] : lines_) {
    text.append(width - label.size(), ' ').append(label).append(LABEL_END).append(value) += '\n';
  }
  if (!wrong_points_.empty()) text += '\n';
  for (const std::string& point : wrong_points_) text.append(point) += '\n';
  return text;
}

}  // namespace kw::status
