#pragma once
// Conversion between OEM code page 437 and Windows ANSI code page 1252 through two fixed tables;
// codes below 128 stay as they are; and the case of OEM texts. oem2ansi_buf's buffer is per
// thread, kept until its next call.

#include <cstddef>

// One character through the table.
char oem2ansi_char(char c);
char ansi2oem_char(char c);
// The whole text in place; nothing for a null text.
void oem2ansi(char* text);
void ansi2oem(char* text);
// The first n characters of text (fewer when it is shorter; n < 0 or n > 8191 counts as 8191)
// converted into this thread's 8192-byte buffer, terminated; returns the buffer (an empty text
// for a null text). The next call in the same thread overwrites it.
char* oem2ansi_buf(const char* text, int n);
// Upper and lower case in place for the first length characters of text, up to a NUL: ASCII
// letters and the umlauts 0x84 0x94 0x81 <-> 0x8E 0x99 0x9A; nothing else changes.
void oem_upper(char* text, std::size_t length);
void oem_lower(char* text, std::size_t length);
