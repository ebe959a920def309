/*
 * Holds are counted, so they may nest: only the outermost hold() saves the mask, and only the
 * release() that matches it restores it.
 */
#include "linux/process/ending_signals.h"

namespace kw {

namespace {

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

}  // namespace

void EndingSignals::hold() {
  if (holds_++ > 0) return;
  sigset_t held;
  sigemptyset(&held);
  for (int signal : ENDING_SIGNALS) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before_);
}

void EndingSignals::release() {
  if (holds_ == 0 || --holds_ > 0) return;
  sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace kw
