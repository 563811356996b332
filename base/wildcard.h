#pragma once
// Wildcard search of a pattern in a text of given length: "*" any run, "?" any character, and a
// lower-case pattern letter also matches its upper-case form (not the reverse). Not anchored.

// 0 when the text (length characters, not necessarily terminated) matches pattern, else -1.
// An empty or null pattern matches every text.
int wildmatch(const char* text, int length, const char* pattern);
// Position just behind the first place where the segment (segment_length characters, "?" for
// any) matches in the text, or null.
char* wild_find(const char* text, int length, const char* segment, int segment_length);
