#pragma once
// Finding a file along directory lists. Plain function without state; any thread.

// Writes into result (room for size characters with the NUL) the first candidate that exists:
// the trimmed name itself (relative to the current directory or absolute); else each directory
// of first_list, then of second_list, joined with the name's file-name part; else the file-name
// part alone. first_list is split at ";", second_list (the PATH variable) at ":"; entries are
// trimmed, a blank entry stands for the file-name part alone, a null list is skipped. "\" counts
// as "/". Returns result, or null when nothing exists; a candidate longer than size - 1 is
// passed over, never cut.
char* f_search(char* result, const char* name, const char* first_list, const char* second_list,
               int size);
