#pragma once
// Text-list files: named lists of lines ("[NAME]", a count line, that many item lines), read whole
// on first use and kept for the life of the process; every list read gets a process-wide id from
// 1 on. Item texts stay valid until textlist_freeall. Any thread: the loaded files and the id
// counter are guarded by one process-wide mutex.

#include <vector>

struct TextListFile;

// The id of the named list (compared in upper case) in the file, loading the file on first use;
// 0 when the file cannot be read or has no such list.
int textlist_find(const char* path, const char* name);
// Number of items of the list; 0 for an unknown id.
int textlist_count(int id);
// Item index (from 0) of the list, a line inside the loaded file that the caller must not change
// or free; null for an unknown id or an index out of range.
const char* textlist_item(int id, int index);
// Reads the file (relative to the current directory) and registers its lists: 0, or -1 when it
// cannot be read (error log 2730).
int textlist_load(const char* path);
// The loaded file of that path ("/" and "\" alike, case ignored), or null.
const TextListFile* textlist_findfile(const char* path);
// The id of the named list in the loaded file of that path, or 0.
int textlist_findname(const char* path, const char* name);
// The items of the list, or null for an unknown id.
const std::vector<const char*>* textlist_byid(int id);
// Frees every loaded file; registered to run at exit when the first file is loaded.
void textlist_freeall();
