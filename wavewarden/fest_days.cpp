#include "wavewarden/fest_days.h"

#include <memory>
#include <optional>

#include "common/error_path.h"
#include "common/items.h"
#include "common/text.h"
#include "wavewarden/guard_steps.h"

namespace kw::guard {

namespace {

constexpr std::string_view COMMENT_MARK = ";";
constexpr int FIRST_ITEM_LIMIT = 1000;
constexpr int ITEMS_READ = 10000;
// The most of the file that its items are read from: room for every item
// read, a line of about a hundred bytes each; a longer file is damaged data.
constexpr std::size_t FEST_FILE_MOST_BYTES = 1024 * 1024;
constexpr std::size_t DATE_AT = 5;
constexpr std::size_t DATE_WIDTH = 10;
constexpr std::size_t TYPE_AT = 16;
constexpr std::size_t TEXT_AT = 23;

// Event types by character 16; any other character prints the text.
constexpr char SHOW_FILE = '2';
constexpr char SHOW_IMAGE = '3';
constexpr char CLEAR_AND_SHOW_IMAGE = '5';
constexpr char CLEAR_AND_PRINT = '6';

constexpr std::string_view MONTH_FIRST = "1";
constexpr std::string_view DAY_FIRST = "2";

// A "Type" event is the interpreter's own file display only when a blank
// follows the word; anything else would reach the shell.
constexpr std::string_view TYPE_COMMAND = "Type";
constexpr char TYPE_SEPARATOR = ' ';

// The item's date month first, as the clock gives it.
std::string event_date(GuardState& state, std::string_view date_type, std::string_view item) {
  std::string_view date = chars_at(item, DATE_AT, DATE_WIDTH);
  if (date_type == MONTH_FIRST) return std::string(date);
  if (date_type != DAY_FIRST) end_with(state, Ending::invalid_date_type);
  return std::string(chars_at(date, 4, 2)) + "-" + std::string(chars_at(date, 1, 2)) + "-" +
         std::string(chars_at(date, 7, 4));
}

void show_typed_file(GuardState& state, std::string_view text) {
  if (!text.starts_with(TYPE_SEPARATOR)) operation_failed("not a file display");
  state.os.system.run_command(std::string(TYPE_COMMAND) + std::string(text));
}

void perform_event(GuardState& state, char type, std::string_view text) {
  Console& console = state.os.console;
  switch (type) {
    case SHOW_FILE:
      show_typed_file(state, text);
      break;
    case SHOW_IMAGE:
      console.show_screen_image(text);
      break;
    case CLEAR_AND_SHOW_IMAGE:
      console.clear_screen();
      console.show_screen_image(text);
      break;
    case CLEAR_AND_PRINT:
      console.clear_screen();
      console.print_line(text);
      break;
    default:
      console.print_line(text);
      break;
  }
}

}  // namespace

void show_fest_events(GuardState& state, std::string_view file_name) {
  std::string name(file_name);
  std::unique_ptr<InputFile> file;
  {
    HandlerInScope opening(state.error_path,
                           [&state, name] { end_with(state, Ending::file_not_found, name); });
    file = state.os.files.open_for_reading(name);
  }
  // The end of the file ends the run without a message, and so does a
  // failure while the events are performed: the run has failed then.
  HandlerInScope performing(state.error_path, [] { end_program(ExitStatus::failed); });
  if (state.share_mode) file->lock_file();
  ItemReader reader(*file, FEST_FILE_MOST_BYTES);
  std::string today = state.os.clock.clock_date_text();
  std::string date_type = config_value(state.config, LINE_DATE_TYPE);
  int limit = FIRST_ITEM_LIMIT;
  for (int n = 1; n <= ITEMS_READ; ++n) {
    std::optional<std::string> item = reader.next_item();
    if (!item) end_program(ExitStatus::done);
    if (n == limit) end_with(state, Ending::too_many_fest_items);
    if (item->starts_with(COMMENT_MARK)) {
      ++limit;
      continue;
    }
    if (today == event_date(state, date_type, *item)) {
      perform_event(state, char_at(*item, TYPE_AT), chars_at(*item, TEXT_AT));
    }
  }
  if (state.share_mode) file->unlock_file();
  end_program(ExitStatus::done);
}

void festday_option(GuardState& state) {
  reload_config(state);
  show_fest_events(state, config_value(state.config, LINE_FEST_FILE));
}

}  // namespace kw::guard
