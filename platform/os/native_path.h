#pragma once
// Paths on this platform: "/" separates directories, and a "\" written in a script or a
// configuration is taken as a separator too; ":" is an ordinary character (there are no drive
// letters). Plain functions without state.

#include <string>

namespace platform::os {

bool IsPathSeparator(char c);
// The path with every "\" turned into "/"; empty for null.
std::string NativePath(const char* path);
// Position behind the last separator, or path itself; null for null.
const char* FileNamePart(const char* path);

} // namespace platform::os
