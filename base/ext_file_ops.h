#pragma once
// Copy, move and delete of all files that share one base name, whatever their extension (error-
// log codes 8901 to 8904 and 8910). The extension rules are those of file_ext ("doc.dwg.3" has
// the extension "dwg.3"). The files are those named by the base name alone or followed by "." and
// one extension: those whose name without its extension is the base name, so "doc.old.txt" is a
// file of "doc.old", not of "doc". Each is found by the rule of every name from its name as the
// base writes it: the files whose base part is written exactly so; else the one file whose name
// differs only in ASCII case (so the base "Doc" takes "Doc.bak" and "doc.TXT" but not "doc.bak"
// beside "Doc.bak"); a name that several files answer, none of them exactly, is ambiguous and takes
// none of them. "*" and "?" in the base name are characters of the name, never wildcards, and a
// base name holding "?" (a character the system cannot name) names no file. Paths as in file_ops.h.
// No state between calls; any thread.

#include <cstdio>

// Copies every file of the source's base name, an empty one too, to target-base.<its extension>,
// creating the target's directories first. Refused before anything is copied (-1, logged) when
// two of the files would become one or one would replace another of them
// (RefuseSharedTargets, size_checked_copy.h). Stops at the first failure; the result is that of
// the last file handled: 0, -1 (nothing matched, an ambiguous name, logged before anything is
// copied, a directory could not be made, a status unreadable), the f_copy code, or -4 when the
// sizes differ.
[[nodiscard]] int f_xcopy(const char* source, const char* target);
// As f_xcopy, but moving each file with ft_move, which writes to log when it is not null.
[[nodiscard]] int f_xmove(const char* source, const char* target, std::FILE* log);
// f_xmove without a log.
[[nodiscard]] int f_mvext(const char* source, const char* target);
// Deletes every file path-base.*, going on after a failure (each one logged, an ambiguous name
// too): 0; -1 when nothing matched; otherwise minus the number of files and ambiguous names that
// could not be deleted.
[[nodiscard]] int f_xdele(const char* path);

namespace base {

// As f_xdele, answering the number of files and ambiguous names that stay (0 also when nothing
// matched), where f_xdele's -1 cannot tell one file that stays from none found.
[[nodiscard]] int DeleteBaseFilesStaying(const char* path);

} // namespace base
