/*
 * Runs the guard through run_program and returns its exit status.
 */
#include "linux/process/linux_platform.h"
#include "wavewarden/startup.h"

int main(int argc, char** argv) {
  return kw::run_program(argc, argv, kw::guard::run_guard);
}
