#pragma once
// Scanning helpers over NUL-terminated 8-bit texts, with 16-bit (char16_t) twins for a few.
// Splitting functions write NULs into the text they split; nothing here allocates or locks.
// Blank-like: codes 1 to 32. White space: blank, \t, \n, \v, \f, \r. Quotes: " and ', no escapes.

#include <string>

// 1 when text is null, empty or only blank-like; else 0.
int empty(const char* text);
int empty_str(const std::string& text);
int wempty(const char16_t* text);
int wempty_str(const std::u16string& text);

// First character that is not white space; null stays null.
char* skipspace(const char* text);
// The close that balances the open at the start of text (text itself when it starts with close);
// null for any other start and when the text ends before that group closes, however many inner
// groups closed. Quotes are not special.
char* find_closing(const char* text, char open, char close);
// p at a quote: just behind the next same quote, or the terminating NUL when it is not closed.
char* skip_quoted(const char* p);
// p at "(": just behind the balancing ")", or p + 1 when there is none.
char* skip_paren(const char* p);
// End of one argument: the first white space outside quoted pieces and brackets, or the NUL.
char* skip_arg(const char* text);
// Strips one pair of enclosing quotes in place when the first quoted piece spans the whole text.
char* unquote(char* text);
// Next argument of the cursor text, unquoted; the cursor moves behind it and becomes null when
// nothing is left; null for a null cursor.
char* getnextarg(char** cursor);
// getnextarg keeping the argument's quotes.
char* getnextVarg(char** cursor);
// Next token between any of the delimiter characters (quoted pieces protect them), unquoted;
// leading delimiters are skipped; null (cursor unchanged) for an empty cursor text.
char* getnexttoken(char** cursor, const char* delimiters);
// Just behind the first c, or the terminating NUL when there is none.
char* strskip_past(const char* text, char c);
// How often ctext[0] occurs in the first n characters of text (n unsigned: -1 is all).
int strcnt_n(const char* ctext, const char* text, int n);
int strcnt(const char* ctext, const char* text);

// Copies src to dst (dst may be src) without leading (flag 1) and/or trailing (flag 2)
// blank-like characters; returns dst.
char* trim_copy(char* dst, const char* src, int flags);
char* trim(char* dst, const char* src);
char* rtrim(char* dst, const char* src);
char* ltrim(char* dst, const char* src);
// Writes n blanks and a NUL (only the NUL for n <= 0); returns buf.
char* fill_spaces(char* buf, int n);

// The same rules on 16-bit units; units above 127 are never white space.
char16_t* wskipspace(const char16_t* text);
char16_t* wfind_closing(const char16_t* text, char16_t open, char16_t close);
char16_t* wskip_quoted(const char16_t* p);
char16_t* wskip_paren(const char16_t* p);
char16_t* wskip_arg(const char16_t* text);
