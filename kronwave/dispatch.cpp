#include "kronwave/dispatch.h"

#include <span>
#include <string_view>

#include "kronwave/startup.h"

namespace kw::tool {

namespace {

constexpr std::string_view INVALID_PARAMETER = "Invalid Parameter";
constexpr std::string_view READ_HELP_FIRST =
    "You must read help-information first! Also Kronwave -?!";

struct CommandWord {
  std::string_view word;
  void (*action)(ToolState&);
};

// The command words in the order they are tried; the first prefix match wins.
constexpr CommandWord COMMAND_WORDS[] = {
    {"", nullptr},
};

[[noreturn]] void refuse_tail(ToolState& state) {
  Console& console = state.os.console;
  console.print_line(INVALID_PARAMETER);
  console.print_line(READ_HELP_FIRST);
  console.print_line("");
  end_program();
}

}  // namespace

void dispatch_command(ToolState& state) {
  for (const CommandWord& command : COMMAND_WORDS) {
    if (command.action && state.tail.starts_with(command.word)) {
      command.action(state);
      finish(state);
    }
  }
  if (state.tail.empty()) finish(state);
  refuse_tail(state);
}

}  // namespace kw::tool
