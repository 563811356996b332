#pragma once
// The directory part of a path: everything up to and including its last "\", "/" or ":".
// Plain function; the result is never longer than the path.

// Copies path into destination (which may be path itself and holds at least the path's length
// + 1 bytes) and cuts it behind its last "\", "/" or ":"; an empty text when there is none.
// Returns destination; a null path gives an empty text.
char* pathdir(char* destination, const char* path);
