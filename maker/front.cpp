// kronwave-krw: the event-file maker as it is started. The boot unit's run
// at every start asks for an event file that is usually already the zone's
// and the year's: that one is left as it is here, by a program as small as
// the other two, without the tz database. Every other run goes on in the
// maker proper (kronwave-krw-tzdb), which reads the tz database through the
// date library and says what a command line it refuses gets wrong.
#include <vector>

#include "common/exit_status.h"
#include "maker/command_line.h"
#include "maker/event_file.h"
#include "maker/maker_proper.h"
#include "maker/refusal.h"

namespace kw::maker {

namespace {

// Whether the command line asks for an --output file that holds already
// what the run would write.
bool already_written(int argc, char** argv) {
  try {
    Request request = read_command_line(argc, argv);
    if (request.help || request.version || !request.output) return false;
    int year = request.year ? *request.year : clock_year();
    return is_current_event_file(*request.output, request.zone, year);
  } catch (const Refusal&) {
    return false;
  }
}

ExitStatus run(int argc, char** argv) {
  // The command line is read from a copy: the maker proper gets it as given.
  std::vector<char*> given(argv, argv + argc + 1);
  if (already_written(argc, given.data())) return ExitStatus::done;
  return run_maker_proper(argv);
}

}  // namespace

}  // namespace kw::maker

int main(int argc, char** argv) {
  return kw::exit_code(kw::maker::run(argc, argv));
}
