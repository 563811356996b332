#pragma once
// Path-aware comparison and in-place case conversion (ASCII and the code page 437 umlauts).
// Plain functions without state; null texts are accepted everywhere.

// 0 when the first n characters (n < 0: 32760) are equal ignoring ASCII case, "/" equal to "\";
// -1 when exactly one text is null; otherwise the signed difference of the first unequal bytes.
int pathnicmp(const char* a, const char* b, int n);
int pathicmp(const char* a, const char* b);

// Upper-/lower-case at most n characters (n unsigned: -1 is all) in place: ASCII letters and the
// code page 437 umlauts (0x84 0x94 0x81 <-> 0x8E 0x99 0x9A); nothing else changes.
char* strupr_oem_n(char* text, unsigned n);
char* strupr_oem(char* text);
void strlwr_oem_n(char* text, unsigned n);
void strlwr_oem(char* text);
