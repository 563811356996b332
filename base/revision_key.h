#pragma once
// Revision keys: a key is a counter whose digits are the characters of an alphabet; an alphabet
// that begins with a blank lets the counter grow into blank places in front. Nothing allocates.

// Increments the key by one over alphabet, keeping its length. With a null destination source
// is incremented in place; otherwise source is copied into destination first (unless they are
// the same) and destination is incremented. Characters outside the alphabet are passed by the
// carry. Returns the incremented key (null for a null source).
char* str_increment(char* destination, char* source, const char* alphabet);
