#pragma once
// The directory scan: the files or the directories that a wildcard path matches ("*" and "?" in
// its last part, case-sensitive, "name.*" also matching "name"), one name at a time in name
// order. A handle belongs to one thread; dir_path's own buffer is per thread.

struct DirScan;

// Mode 1 returns files, 2 directories; other values keep their two low bits, 0 counting as 1 and
// 3 as 2. The pattern is trimmed and "\" counts as "/". A new handle standing on the first entry
// of the mode, or null when there is none.
DirScan* dir_open(const char* pattern, int mode);
// The name of the first entry on the first call after dir_open, afterwards of the next one; null
// at the end or for an invalid handle.
const char* dir_next(DirScan* scan);
// Reads the directory again and returns the name of its first entry (the next dir_next moves past
// it); null when there is none.
const char* dir_rewind(DirScan* scan);
// Frees the handle: 0, or -1 for an invalid handle.
int dir_close(DirScan* scan);
// The current name: a text inside the handle when buffer is null, else copied into buffer (at
// most size - 1 characters); null for an invalid handle, no current entry or size < 1.
const char* dir_name(DirScan* scan, char* buffer, int size);
// The pattern's directory part followed by the current name, in buffer or, when buffer is null,
// in a buffer of 2048 characters of the calling thread (valid until its next call); null when
// the pattern's length plus the name's length plus one exceeds size.
const char* dir_path(DirScan* scan, char* buffer, int size);
// true for a handle made by dir_open and not yet closed.
bool dir_check(const void* pointer);
