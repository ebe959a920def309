// The help pages 1 and 2, the about page between them, and the information
// pages of /T and /R.
#include <span>
#include <string_view>

#include "kronwave/commands.h"
#include "kronwave/startup.h"

namespace kw::tool {

namespace {

// The character code that a Ctrl-C key press arrives as; both kinds of help page compare keys with
// it.
constexpr char CTRL_C = 3;

// The last line is the prompt, and its letters must agree with the keys that show_main_page tests:
// Q, G and A here.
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

// The prompt offers B where page 1 offers G, matching other_page_key in show_main_page.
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

// --help: every command word, as users of today's tools read a usage.
constexpr std::string_view USAGE[] = {
    "Usage: kronwave COMMAND-WORD [ARGUMENT]",
    "       kronwave --help | --version",
    "Set, step and show the clock, and switch it between winter and summer time.",
    "The command line is upper-cased and the first command word it begins with",
    "counts; an argument is cut from the end of the line.",
    "",
    "Summer and winter time (refused while the guard wavewarden is ON):",
    "  -S                  one hour forward to summer time; line 1 becomes S",
    "  -W                  one hour back to winter time; line 1 becomes W",
    "",
    "Show:",
    "  -I, SEE             the date, the time and the zone of line 12",
    "",
    "Time of day:",
    "  /H HH               set the hour",
    "  /H+, /H-            one hour forward, back (the date stays)",
    "  /M MM               set the minutes",
    "  /M+, /M-            one minute forward, back (the hour stays)",
    "  /HM HH:MM           set hour and minutes",
    "  /T0, /T1, /T2, /T3 HH:MM",
    "                      set hour and minutes on ENTER, the seconds from 00, 15,",
    "                      30 or 45; /T alone is /T0",
    "  \"/T ?\"              how /T0 to /T3 work",
    "  /R0, /R1, /R2, /R3  keep hour and minutes, the seconds from 00, 15, 30 or 45",
    "                      on ENTER; /R alone is /R0",
    "  \"/R ?\"              how /R0 to /R3 work",
    "  /RA                 set 01-01-1994 00:00:00, after asking",
    "",
    "Date:",
    "  /D DD               set the day",
    "  /D+, /D-            next day, previous day",
    "  /DM MM              set the month",
    "  /DM+, /DM-          next month, previous month",
    "  /Y YYYY             set the year",
    "  /Y+, /Y-            next year, previous year",
    "  /DD DD-MM-YYYY      set the whole date",
    "",
    "Zone (moves the clock from the zone of line 12 to the new one):",
    "  /Z0                 universal time",
    "  /Z+N, /Z-N          N hours (0 to 13) ahead of or behind universal time",
    "  /ZH+N, /ZH-N        N hours and a half ahead or behind",
    "",
    "Help:",
    "  HELP, ?, -?         the help pages (also with no command word)",
    "      --help          show this usage and exit",
    "      --version       show the version and exit",
    "",
    "Exit status: 0 done, 1 a failure or refusal, 2 a command line not understood.",
    "The manual: man kronwave.",
};

// Shown by show_about_page, which takes nearly any key, as the last line promises.
constexpr std::string_view ABOUT_PAGE[] = {
    "Kronwave version 1.31",
    "",
    "",
    "Press any key for more help",
};

// The seconds named here must stay in step with the start_seconds of the /T words in the dispatch
// table, such as "15" for /T1.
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

// Tied in the same way to the /R words of the dispatch table; restart_seconds puts those seconds
// after the current hour and minutes.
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

// The states of the loop in help_page_1. Only the first two may go to show_main_page, which would
// draw page 2 for about.
enum class Page { page_1, page_2, about };

void print_lines(ToolState& state, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) state.os.console.print_line(line);
}

// Shows a main page and waits for a key it knows; gives the page to show next.
// Keys typed where the page is not seen (it goes to a pipe or a file) would
// answer a prompt nobody reads: the help ends after the page.
Page show_main_page(ToolState& state, Page page) {
  state.os.console.clear_screen();
  // The two arrays differ in length and so in type; the explicit spans give both branches of the
  // conditional one common type.
  print_lines(state, page == Page::page_1 ? std::span<const std::string_view>(PAGE_1)
                                          : std::span<const std::string_view>(PAGE_2));
  // Comes after the printing, so that help sent to a pipe still delivers this page and ends as
  // done.
  if (!state.os.console.typist_sees_output()) finish(state);
  char other_page_key = page == Page::page_1 ? 'G' : 'B';
  for (;;) {
    // The end of input counts as a normal way out of the help, hence done; the waits of /T, /R and
    // /RA pass failed instead. The run lock is released during the wait, so an open help page does
    // not hold up other runs.
    Key key = wait_for_key(state, ExitStatus::done);
    // Ctrl-C ends with its own message and status, unlike Q, which ends as done. A key that none
    // of these tests knows just leads to another wait, without drawing the page again.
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
  // Returning is what leads back: help_page_1 has already chosen the page that follows.
  if (wait_for_key(state, ExitStatus::done).is(CTRL_C)) finish(state, Ending::ctrl_c);
}

}  // namespace

// Runs the help as a small state machine that starts on page 1. The loop has no exit of its own:
// the run ends inside the page functions, through Q, Ctrl-C, the end of input or output that the
// typist does not see. For example, G on page 1 leads to page 2, A from there to the about page,
// and the next key back to page 2, because last_main_page still holds it.
void help_page_1(ToolState& state) {
  Page last_main_page = Page::page_1;
  Page next = Page::page_1;
  for (;;) {
    if (next == Page::about) {
      show_about_page(state);
      next = last_main_page;
    } else {
      // Stored before the page is shown, since show_main_page may return about and next would then
      // no longer tell where the user came from.
      last_main_page = next;
      next = show_main_page(state, next);
    }
  }
}

// Returns instead of calling finish: run_tool passes it as a callback for the standard options and
// ends the program itself. That happens before the configuration is looked for or the run lock is
// taken, so nothing here may rely on either.
void print_usage(ToolState& state) {
  print_lines(state, USAGE);
}

// Reached only because "/T ?" stands before "/T" in the dispatch table; otherwise start_new_time
// would get the question mark as part of its time argument.
void t_information_page(ToolState& state) {
  print_lines(state, T_INFORMATION);
  finish(state);
}

// Depends on the table order as well: with "/R" first, the question would start restart_seconds
// and its wait for ENTER.
void r_information_page(ToolState& state) {
  print_lines(state, R_INFORMATION);
  finish(state);
}

}  // namespace kw::tool
