// The PC's screen characters (code page 437) in UTF-8.
#pragma once

#include <string>

namespace kw {

// Appends the UTF-8 form of the screen character `c`.
void append_code_page_437(std::string& text, unsigned char c);

}  // namespace kw
