// The exit status of a run, the same for every program of the system:
// 0 success, 1 failure, 2 a call that cannot be carried out as given.
#pragma once

namespace kw {

enum class ExitStatus : int {
  // The run did what was asked or found nothing to do; the maker wrote the
  // file, or it matches; the status view finds that everything agrees.
  done = 0,
  // A failure or refusal, or a failing file or clock operation; the maker
  // cannot make an event file of the zone and year, or the file differs;
  // the status view finds something wrong, or cannot be made.
  failed = 1,
  // The command line is not understood; for the maker also a file that
  // cannot be read or written.
  not_understood = 2,
};

// The status as the process hands it to its parent.
constexpr int exit_code(ExitStatus status) {
  return static_cast<int>(status);
}

}  // namespace kw
