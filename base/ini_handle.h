#pragma once
// The ini library: an ini file read whole into memory behind a handle, changed, merged, walked
// and written back whole. Sections and keys are found through an index, so that loading grows
// with the file's size. Errors are returned and kept per thread for ini_lasterror; only a
// refused put is logged. No locks: a handle is used by one thread at a time. Returned texts
// belong to the ini.

#include "base/bag.h"

// Returned texts stay valid until the ini is changed or closed.
// Error codes: 0 no error; -1 out of memory or a section that cannot be stored; 2000 empty file
// name; 2001 null ini handle; 2002 not an ini handle; 2003 no such section or an empty section
// name; 2004 no such key or an empty key; 2005 the ini is read-only (writing and merging into it
// are refused); 2006 a text that would not read back from the file as it was put; 2010 the file
// cannot be opened (for reading on load, for writing on save).

// A loaded ini file; made by ini_open, freed by ini_close.
struct IniHandle;
// A walk over the sections of an ini or over the entries of one section. A change of the ini
// (put, delete, merge) ends every walk on it: start again with ini_firstsection/ini_firstentry.
using IniCursor = BagCursor;

// Loads the file (".ini" appended to a name without extension that does not end in a dot); lines
// of any length are read whole.
// Null with 2000 for an empty path, with 2010 for a name longer than the system takes (PATH_MAX)
// and with -1
// when memory runs out; a file that cannot be read gives an empty ini with 2010 that can still
// be filled and saved. A pipe or a device is not read (no wait for its other end).
IniHandle* ini_open(const char* path, int readonly);
// An ini without sections for the file at the path, named as ini_open names it, the file not
// read: written, it replaces the file whole, so none of the file's old sections stays. Null as
// ini_open.
IniHandle* ini_new(const char* path);
// Writes the ini first when write is set and it is modified and not read-only, then frees it.
// Returns the error code (of the write).
int ini_close(IniHandle* ini, int write);
// Writes the whole file: a temporary file beside it, renamed over it, keeping its mode and owner,
// so that a failed save leaves the old file whole. The write holds the file's lock
// (platform/os/file_lock.h) and replaces only the file the ini was read from (ini_open) or last
// wrote (or the lack of one): a file another writer changed since is kept, and the write refused
// (2010, logged), so no change is undone by one made from an older text. 2005 when read-only,
// 2010 when it cannot be written (the ini stays modified).
int ini_write(IniHandle* ini);
// 1 for a valid handle (error 0); 0 with 2001 for null or 2002 for anything else.
int ini_check(IniHandle* ini);
// The path of the file the ini was loaded from or is written to, as ini_open named it; "" for an
// invalid handle.
const char* ini_path(IniHandle* ini);
// Marks the ini read-only (readonly set) or writable; returns the error code.
int ini_setreadonly(IniHandle* ini, int readonly);
// The last error code of the calling thread's ini calls.
int ini_lasterror();

// The value of the key (the text behind its "="), or null with 2003 or 2004.
const char* ini_get(IniHandle* ini, const char* section, const char* key);
// Sets key (trimmed) to the first n characters of value (n < 0: all) in the section, which is
// made when missing (-1 for a name of 260 characters or more); an existing key keeps its place,
// a new one goes to the end. Marks the ini modified; works on read-only inis too. Refused with
// 2006 and an error-log line, changing nothing: a section name holding a line break or "]", a
// key holding a line break or "=" or beginning with "[", a value holding a line break.
int ini_put(IniHandle* ini, const char* section, const char* key, const char* value, int n);
// Removes the key and marks the ini modified; 2003 or 2004 when it is missing.
int ini_delete(IniHandle* ini, const char* section, const char* key);

// Section walk: the first, next and current section name, or null. Walks keep the error code.
const char* ini_firstsection(IniHandle* ini, IniCursor* cursor);
const char* ini_nextsection(IniCursor* cursor);
const char* ini_cursection(IniCursor* cursor);
// Entry walk over one section: the first, next and current entry text "key=value", or null;
// ini_curvalue gives the current entry's value.
const char* ini_firstentry(IniHandle* ini, IniCursor* cursor, const char* section);
const char* ini_nextentry(IniCursor* cursor);
const char* ini_curentry(IniCursor* cursor);
const char* ini_curvalue(IniCursor* cursor);

// Merges every section and entry of source into destination: mergekeep adds only keys the
// destination lacks, mergereplace replaces existing keys (they move to the end of their
// section). 2005 for a read-only destination; merging an ini into itself changes nothing.
int ini_mergekeep(IniHandle* destination, IniHandle* source);
int ini_mergereplace(IniHandle* destination, IniHandle* source);
