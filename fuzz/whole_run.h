// One program's whole run in-process from one fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/endings.h"
#include "common/platform.h"

namespace kw::fuzz {

// The parts of a whole-run input, in order.
enum WholeRunPart : std::size_t {
  PART_CLOCK,       // a clock file's first line (a stopped clock)
  PART_TAIL,        // the command tail
  PART_CONFIG,      // Kronwave.cfg
  PART_KEYS,        // key bytes
  PART_EVENT_FILE,  // Kronwave.krw
  PART_FEST_FILE,   // the file that line 10 names
  WHOLE_RUN_PARTS,
};

// Lays out the files, runs the program `of`, and checks that a configuration
// it wrote reads back and that its exit status is the one of its end.
void fuzz_whole_run(void (*program)(Platform&), EndingOf of, const std::uint8_t* data,
                    std::size_t size);

}  // namespace kw::fuzz
