// The signals that end a run (SIGTERM, SIGINT, SIGHUP, SIGQUIT) held back
// while a change must be finished whole.
#pragma once

#include <signal.h>

namespace kw {

class EndingSignals {
 public:
  // Blocks them; the mask before is kept for release().
  void hold();
  // Puts the mask before back: a signal that came meanwhile arrives now.
  void release();

 private:
  sigset_t before_{};
  int holds_ = 0;
};

}  // namespace kw
