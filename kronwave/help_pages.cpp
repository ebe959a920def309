// The help pages 1 and 2, the about page between them, and the information
// pages of /T and /R.
#include <span>
#include <string_view>

#include "kronwave/commands.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

constexpr char CTRL_C = 3;

constexpr std::string_view PAGE_1[] = {
    "",
    "",
    " Usage: kronwave [TIME] [change] nn",
    "",
    "[TIME]:",
    "",
    "-S = Kronwaves change your time from wintertime to summertime.",
    "-W = Kronwaves change your time from summertime to wintertime. ",
    "",
    "[change]:",
    "-?             = This is help-informatie",
    "Help           = This is help-informatie",
    "/H  hh         = change hours only",
    "/H+            = Adds one hour to the current time.",
    "/H-            = Opposite of /H+",
    "/M  mm         = change minutes only,leaving hours and seconds alone.",
    "/M+            = Adds one minute.",
    "/M-            = Opposite of /M+",
    "/HM hh:mm      = changes hours and minutes",
    "/Tn hh:mm      = changes hours and minutes and The funciton",
    "                 starts a new Time (n= 1 -4)",
    "/D  dd         = Only changes the day",
    "(Q) Quit (G) More information (A) About Version Your Choice:",
};

constexpr std::string_view PAGE_2[] = {
    "/D+            = Adds one day.",
    "/D-            = Oppsid of /D+",
    "/DM mm         = changes the month",
    "/DM+           = Adds one Month",
    "/DM-           = Oppsid of /DM+",
    "/Y  yyyy       = changes the year.",
    "/Y+            = Adds one year.",
    "/Y-            = Oppsid of year!",
    "/DD dd-mm-yyyy = changes the whole date",
    "/Rn            = Time stayes same but You can change the seconds as discribed",
    "                 erlear (n= 0 - 3)",
    "/RA            = Change both time and date. Date is changed to 01-01-94 and Time",
    "                 is changed to 00:00:00",
    "-I             = info about time and date",
    "SEE            = info about time and date",
    "/Z(n)          = changes Zone time",
    "hh   = hours",
    "mm   = minutes if /M or months if /DM",
    "yyyy = years",
    "dd   = days",
    "(Q) Quit (B) Back  (A) About Version. Your Choice:",
};

constexpr std::string_view ABOUT_PAGE[] = {
    "Kronwave version 1.31",
    "",
    "",
    "Press any key for more help",
};

constexpr std::string_view T_INFORMATION[] = {
    "information about commando /Tn HH:MM",
    "Example : KRONWAVE /T1 21:20",
    "",
    "You can change hours and minutes.",
    "/T0 = Start new Time. 0 sec or more.",
    "/T1 = Start new Time. 15 sec or more.",
    "/T2 = Start new Time. 30 sec or more.",
    "/T3 = Start new Time. 45 sec or more.",
};

constexpr std::string_view R_INFORMATION[] = {
    "information about commando /R(n)",
    "Example : KRONWAVE /R1",
    "",
    "",
    "/R0 = Start new Time. 0 sec or more.",
    "/R1 = Start new Time. 15 sec or more.",
    "/R2 = Start new Time. 30 sec or more.",
    "/R3 = Start new Time. 45 sec or more.",
};

enum class Page { page_1, page_2, about };

void print_lines(ToolState& state, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) state.os.console.print_line(line);
}

// A page's lines before its prompt, the last one.
std::span<const std::string_view> without_prompt(std::span<const std::string_view> page) {
  return page.first(page.size() - 1);
}

// Shows a main page and waits for a key it knows; gives the page to show next.
// Keys typed where the page is not seen (it goes to a pipe or a file) would
// answer a prompt nobody reads: the help ends after the page.
Page show_main_page(ToolState& state, Page page) {
  state.os.console.clear_screen();
  print_lines(state, page == Page::page_1 ? std::span<const std::string_view>(PAGE_1)
                                          : std::span<const std::string_view>(PAGE_2));
  if (!state.os.console.typist_sees_output()) finish(state);
  char other_page_key = page == Page::page_1 ? 'G' : 'B';
  for (;;) {
    Key key = wait_for_key(state, ExitStatus::done);
    if (key.is(CTRL_C)) finish(state, Ending::ctrl_c);
    if (is_letter_key(key, 'Q')) finish(state);
    if (is_letter_key(key, 'A')) return Page::about;
    if (is_letter_key(key, other_page_key)) {
      return page == Page::page_1 ? Page::page_2 : Page::page_1;
    }
  }
}

// Shows the about page; any key but Ctrl-C goes back.
void show_about_page(ToolState& state) {
  state.os.console.clear_screen();
  print_lines(state, ABOUT_PAGE);
  if (wait_for_key(state, ExitStatus::done).is(CTRL_C)) finish(state, Ending::ctrl_c);
}

}  // namespace

void help_page_1(ToolState& state) {
  Page last_main_page = Page::page_1;
  Page next = Page::page_1;
  for (;;) {
    if (next == Page::about) {
      show_about_page(state);
      next = last_main_page;
    } else {
      last_main_page = next;
      next = show_main_page(state, next);
    }
  }
}

void print_help_text(ToolState& state) {
  print_lines(state, without_prompt(PAGE_1));
  print_lines(state, without_prompt(PAGE_2));
}

void t_information_page(ToolState& state) {
  print_lines(state, T_INFORMATION);
  finish(state);
}

void r_information_page(ToolState& state) {
  print_lines(state, R_INFORMATION);
  finish(state);
}

}  // namespace kw::tool
