#pragma once
// The kernel32 rule for handing a text to a caller's buffer: with size 0 the size needed (NUL
// included); else the text and its NUL copied when they fit, 0 when they do not.

#include <string_view>

namespace platform::os {

int CopyTextToBuffer(std::string_view text, char* data, int size);

} // namespace platform::os
