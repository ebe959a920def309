/*
 * Starts the tool by handing run_tool to the shared run_program.
 */
#include "kronwave/startup.h"
#include "linux/process/linux_platform.h"

int main(int argc, char** argv) {
  return kw::run_program(argc, argv, kw::tool::run_tool);
}
