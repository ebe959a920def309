// kronwave-krw-tzdb, the maker proper, which kronwave-krw runs for all it
// cannot answer at once: writes the event file Kronwave.krw for a time zone
// and a year from the system's tz database, or checks an installed one.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "maker/command_line.h"
#include "maker/event_file.h"
#include "maker/files.h"
#include "maker/refusal.h"
#include "maker/year_changes.h"

namespace kw::maker {

namespace {

void print(const std::string& text) {
  std::cout << text << std::flush;
  if (!std::cout) throw Refusal(ExitStatus::not_understood, "cannot write standard output");
}

// One file per year, all or none: every year is worked out before the first
// file is written, and the files take their names together.
void write_years(const Request& request, int first, int last) {
  if (last < first) usage_error("--through " + std::to_string(last) + " is before the year");
  std::string dir = request.directory.value_or(".");
  std::vector<FileText> files;
  for (int year = first; year <= last; ++year) {
    files.push_back({dir + "/Kronwave-" + std::to_string(year) + ".krw",
                     event_file_text(request.zone, year, find_year_changes(request.zone, year))});
  }
  make_directories(dir);
  write_files_whole(files);
}

ExitStatus check_file(const Request& request, int year) {
  YearLineCheck check = check_year_line(read_file(*request.check), request.zone, year);
  print(*request.check + ": " + check.text + "\n");
  return check.matches ? ExitStatus::done : ExitStatus::failed;
}

ExitStatus run(int argc, char** argv) {
  Request request = read_command_line(argc, argv);
  if (request.help) {
    print(USAGE);
    return ExitStatus::done;
  }
  if (request.version) {
    print(std::string(PROGRAM) + " " + KW_VERSION + "\n");
    return ExitStatus::done;
  }
  int year = request.year ? *request.year : clock_year();
  if (request.check) return check_file(request, year);
  if (request.through) {
    write_years(request, year, *request.through);
    return ExitStatus::done;
  }
  if (request.output && is_current_event_file(*request.output, request.zone, year)) {
    return ExitStatus::done;
  }
  std::string text = event_file_text(request.zone, year, find_year_changes(request.zone, year));
  if (request.output) {
    write_files_whole({{*request.output, text}});
  } else {
    print(text);
  }
  return ExitStatus::done;
}

}  // namespace

}  // namespace kw::maker

int main(int argc, char** argv) {
  try {
    return kw::exit_code(kw::maker::run(argc, argv));
  } catch (const kw::maker::Refusal& refusal) {
    std::fprintf(stderr, "%s: %s\n", kw::maker::PROGRAM, refusal.what());
    return kw::exit_code(refusal.status);
  }
}
