#pragma once
// Single-file operations: directory test and creation, reading a whole file, the version text,
// copy and move (error-log code 8909). Paths use "/" as separator and accept "\" for it; a path
// that is null or only blanks counts as empty. No state between calls; any thread.

#include <cstdio>

namespace platform::os {
class ReplacingFile;
}

// 0 a directory; -2 exists but is no directory; -1 does not exist (or an empty path).
int f_isdir(const char* path);
// Creates every missing directory of the path's directory part (the part before its last
// separator). 0 done or nothing to do; -1 a directory could not be created; -2 a part of the
// path exists as a file.
[[nodiscard]] int f_mkpath(const char* path);
// The whole file in a new heap buffer followed by three NUL bytes; null when the file is missing,
// empty or unreadable. The caller frees it with mem_free.
char* f_readall(const char* path);
// "FileVersion:... ProductVersion:..." from a file's version resource; files carry none here, so
// always "". The text is constant.
const char* f_version(const char* path);
// Copies source to target, overwriting it, then makes the target readable and writable for its
// owner. 0; -1 for an empty path or when both name the same file (device and inode); EEXIST,
// logged with 8909, for a target that finds a file made in the shell line's scope under another
// name (made_files.h); else the errno of the copy or of the permission change.
[[nodiscard]] int f_copy(const char* source, const char* target);
// f_copy in two steps, for a set of files flushed to the disk together (cpwild): f_copy_stage
// checks the target as f_copy does and writes the copy whole beside it (out staged, the target
// untouched; existed tells whether a target was there); once out is placed (CommitStaged,
// file_writer.h), f_copy_finish gives the target what f_copy gives it. Results as f_copy's.
[[nodiscard]] int f_copy_stage(const char* source, const char* target,
                               platform::os::ReplacingFile& out, bool& existed);
[[nodiscard]] int f_copy_finish(const char* target, bool existed);
// Moves source to target (rename, else copy and delete), overwriting the target, and checks the
// size. 0 (also when both name the same file, which is renamed when the target gives its name
// another case); EEXIST as f_copy for a file the shell line made; -1 an empty path or an unreadable
// status; the f_copy code; -4 the sizes differ; -5 copied but the source could not be deleted, so
// both files exist (logged with 8909).
[[nodiscard]] int f_move(const char* source, const char* target);
// f_move, then on success the line "mv <source> <target>" to log when it is not null.
[[nodiscard]] int ft_move(const char* source, const char* target, std::FILE* log);
