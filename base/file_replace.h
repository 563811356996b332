#pragma once
// Replacing a file whole: the new contents go to a temporary file beside it, which is flushed and
// renamed over the old one, so a reader or a crash sees the old file or the new one, never a
// half-written one. Safe from any thread (each call uses its own temporary name).

#include <string_view>

namespace base {

// Replaces the file at path (or, for a symbolic link, the file it points to) with text. An
// existing file keeps its mode, and its owner where the process may set it; a new file gets the
// mode 0666 less the umask. false (errno set) when any step fails: the old file is then untouched
// and no temporary file is left behind.
bool ReplaceFileContents(const char* path, std::string_view text);

} // namespace base
