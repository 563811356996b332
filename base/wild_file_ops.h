#pragma once
// Copy, move and delete of the files that a wildcard pattern matches ("*" and "?" in its last
// part, case-sensitive, "name.*" also matching "name"), and deletion of old files (error-log codes
// 8919 to 8930). Paths as in file_ops.h. No state between calls; any thread.

// Copies every matching file, an empty one too, into the directory target (trimmed), overwriting.
// -1 empty pattern or no match; -2 empty target, -3 target status unreadable, -4 target no
// directory (each logged with 8920); -1, logged with 8922 before anything is copied, when two of
// the files would become one (a.txt and A.txt, whose names find one file once it is made) or one
// would be copied onto itself (RefuseSharedTargets, size_checked_copy.h); otherwise the result of
// the last file handled, stopping at the first failure: 0, -1 a status unreadable, the f_copy
// code, -4 the sizes differ. A file whose name the system cannot name is logged (8921) and passed
// over, and the result is then -1 when the others went well.
[[nodiscard]] int cpwild(const char* pattern, const char* target);
// As cpwild, moving each file with f_move; a file moved onto itself stays where it is.
[[nodiscard]] int mvwild(const char* pattern, const char* target);
// Deletes every matching file, going on after a failure (each one logged): 0; -1 for an empty
// pattern or no match; otherwise minus the number of files that could not be deleted.
[[nodiscard]] int rmwild(const char* pattern);
// Deletes the plain files (not directories, read-only, hidden or system files) that match the
// pattern in the directory and were last written at or before the start of the current UTC day
// minus days (clamped to 2..1000). Failures are logged and passed over, a file whose age cannot
// be told (its name one the system cannot name) too. 0; -2 for an empty directory or pattern.
[[nodiscard]] int f_rmold(const char* directory, const char* pattern, int days);
