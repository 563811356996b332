#pragma once
// The fixed system-parameter table of the substitution functions: 23 entries of text or integer
// kind, read by index. No entry is ever stored into; the integer defaults hold from the first
// reading on. Constant data: any thread.

// The index of "dbnacase", the case of folder and procedure names: 1 lower, 2 upper.
constexpr int kSysParNameCase = 7;

// The text of an entry of text kind (0 to 22): the colour defaults of entries 11 to 16, the empty
// text for the others; null for another index or an entry of integer kind.
const char* getsyspar(int index);
// The value of an entry of integer kind (7 "dbnacase": 2, 8 "listscrl": 1); 0 for any other index.
int getsysparint(int index);
