/*
 * Writes the text of an event file and reads such files back through guard_year_line, to compare
 * them with a zone's changes or to recognise one already made. Writing and comparing share one set
 * of field positions, and year_line_difference builds the wanted line with the same function that
 * writes it, so a change of layout reaches both sides. is_current_event_file adds file times to
 * is_made_for and needs no year changes worked out.
 */
#include "maker/event_file.h"

#include <cstdio>
#include <optional>

#include "common/error_path.h"
#include "common/items.h"
#include "common/text.h"
#include "common/year_line.h"
#include "maker/files.h"

namespace kw::maker {

namespace {

using namespace kw::year_line;

constexpr const char* HEADING = "YEAR  SM    SD    AM     AD   SH AH";
// The comment line starts so, followed by the zone, a blank, the year and
// the source.
constexpr std::string_view MADE_FOR = "; Kronwave.krw for ";
constexpr std::string_view MADE_FROM = " from the tz database";

// The width is a minimum: 3 becomes "03", but a value above 99 would keep all its digits and run
// into the next column.
std::string two_digits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Positions count from 1: "03" put at position 7 replaces the characters at indexes 6 and 7. As
// many characters go as come in, so the line keeps its length while the field lies within it.
void put_field(std::string& line, std::size_t at, const std::string& field) {
  line.replace(at - 1, field.size(), field);
}

std::string field(std::string_view line, std::size_t at) {
  return std::string(chars_at(line, at, FIELD_WIDTH));
}

// The fields as the guard compares them: every one as a number, and the
// autumn day also as its two characters.
bool same_as_guard_reads(std::string_view found, std::string_view wanted) {
  for (std::size_t at : {SPRING_MONTH_AT, SPRING_DAY_AT, AUTUMN_MONTH_AT, AUTUMN_DAY_AT,
                         SPRING_HOUR_AT, AUTUMN_HOUR_AT}) {
    if (text_value(field(found, at)) != text_value(field(wanted, at))) return false;
  }
  // Stricter than the loop: an autumn day of equal value but written with other characters still
  // counts as a difference.
  return field(found, AUTUMN_DAY_AT) == field(wanted, AUTUMN_DAY_AT);
}

// "03-28 02 and 10-31 03": both changes of a year line.
std::string changes_text(std::string_view line) {
  return field(line, SPRING_MONTH_AT) + "-" + field(line, SPRING_DAY_AT) + " " +
         field(line, SPRING_HOUR_AT) + " and " + field(line, AUTUMN_MONTH_AT) + "-" +
         field(line, AUTUMN_DAY_AT) + " " + field(line, AUTUMN_HOUR_AT);
}

std::string comment_line(const std::string& zone, int year) {
  return std::string(MADE_FOR) + zone + " " + std::to_string(year) + std::string(MADE_FROM);
}

// Nanoseconds decide only when the seconds are equal.
bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

std::string year_line_text(int year, const YearChanges& changes) {
  // Starting from blanks leaves the gaps between the fields filled, so the fields can be put in
  // any order.
  std::string line(LINE_LENGTH, ' ');
  put_field(line, YEAR_AT, std::to_string(year));
  put_field(line, SPRING_MONTH_AT, two_digits(changes.spring.month));
  put_field(line, SPRING_DAY_AT, two_digits(changes.spring.day));
  put_field(line, AUTUMN_MONTH_AT, two_digits(changes.autumn.month));
  put_field(line, AUTUMN_DAY_AT, two_digits(changes.autumn.day));
  put_field(line, SPRING_HOUR_AT, two_digits(changes.spring.hour));
  put_field(line, AUTUMN_HOUR_AT, two_digits(changes.autumn.hour));
  return line;
}

std::string event_file_text(const std::string& zone, int year, const YearChanges& changes) {
  // No comma in the comment: a comma would end the item early.
  std::string line_end(LINE_END);
  return comment_line(zone, year) + line_end + HEADING + line_end + year_line_text(year, changes) +
         line_end;
}

std::string year_line_difference(const std::string& file_text, int year,
                                 const YearChanges& changes) {
  std::string wanted = year_line_text(year, changes);
  std::optional<std::string> found = guard_year_line(file_text);
  std::string year_text = std::to_string(year);
  // Only the item from guard_year_line is looked at: a line for this year elsewhere in the file
  // does not count, and a line for another year is reported as missing rather than compared field
  // by field.
  if (!found || first_chars(*found, YEAR_WIDTH) != year_text) {
    return "no year line for " + year_text + " where the guard looks for it";
  }
  if (same_as_guard_reads(*found, wanted)) return "";
  return "the file gives " + changes_text(*found) + ", the tz database " + changes_text(wanted);
}

std::optional<std::string> guard_year_line(const std::string& file_text) {
  ItemReader reader(file_text);
  try {
    return first_year_item(reader);
  } catch (const OperationFailed&) {
    // A failure while reading the items becomes an empty result, so that the callers can give
    // their own answer.
    return std::nullopt;
  }
}

std::optional<std::string> event_file_zone(const std::string& file_text) {
  std::optional<std::string> first = ItemReader(file_text).next_item();
  if (!first || !first->starts_with(MADE_FOR)) return std::nullopt;
  std::string zone = first->substr(MADE_FOR.size());
  // The zone ends at the first blank: "Europe/Amsterdam 2024 from the tz database" gives
  // "Europe/Amsterdam". Without a blank, find returns npos and the whole rest is kept.
  zone = zone.substr(0, zone.find(' '));
  if (zone.empty()) return std::nullopt;
  return zone;
}

bool is_made_for(const std::string& file_text, const std::string& zone, int year) {
  // The whole comment line must match, and an empty file, having no item to compare, fails too.
  // The change fields are not compared here; year_line_difference does that.
  if (ItemReader(file_text).next_item() != comment_line(zone, year)) return false;
  std::optional<std::string> found = guard_year_line(file_text);
  return found && first_chars(*found, YEAR_WIDTH) == std::to_string(year);
}

bool is_current_event_file(const std::string& path, const std::string& zone, int year) {
  std::optional<ReadFile> existing = read_file_if_there(path);
  if (!existing || !is_made_for(existing->text, zone, year)) return false;
  std::optional<struct timespec> zone_changed = last_change_of(zone_file_path(zone));
  // The file must be strictly newer: equal times, or no time for the zone's file, give false.
  return zone_changed && earlier(*zone_changed, existing->written);
}

}  // namespace kw::maker
