#pragma once
// Changing the case of 8-bit texts in place through a table of 256 codes whose ASCII half is
// ASCII's own case (a-z to A-Z for upper case, A-Z to a-z for lower case, nothing else).
// Plain function; any thread.

#include <cstddef>

// Replaces each of the length characters at text by the code table gives for it, up to the
// first NUL when stopAtNul. Runs of plain ASCII take the same result without the table, several
// characters at a time.
void case_through_table(char* text, std::size_t length, const unsigned char* table, bool upper,
                        bool stopAtNul);
