#pragma once
// Cutting paths into pieces: file-name part and extension. "\", "/" and ":" end a directory part.
// Plain functions without state; they return positions inside the caller's text.

// Position behind the last "\", "/" or ":", or path itself; null for null.
char* basename_ptr(const char* path);
// Position behind the extension's dot in the file-name part, or the terminating NUL when there is
// none. With exactly two dots and an empty or all-digit last part the extension starts behind
// the first dot (a.dwg.3 gives dwg.3).
char* file_ext(const char* path);
// Copies src to dst (dst may be src) and cuts the extension with its dot; returns dst.
char* strip_ext(char* dst, const char* src);
