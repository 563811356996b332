#pragma once
// The pieces of the ___Shell command "find" that work on lines and need no file: reading a text
// file's lines, testing a line against the pattern, and the value stored for a matching line.
// Plain functions; any thread.

#include <cstdio>
#include <string>

namespace shell {

// The longest piece of a line that one read gives; a longer line comes in several pieces.
constexpr std::size_t kFindPieceLength = 1023;

// Reads the next line of the stream as text mode does, up to kFindPieceLength characters: its
// line feed is kept, a CR before it is dropped. false at the end of the stream.
bool ReadFindLine(std::FILE* stream, std::string& line);
// Whether the line matches the pattern: mode bit 1 as a wildcard pattern anywhere in the line
// (wildmatch), else bit 2 at its start without regard to case ("/" equal to "\"), else at its
// start exactly.
bool FindLineMatches(const char* line, const char* pattern, int mode);
// The value stored for a matching line: without a template (null or blank) the line without its
// trailing white space and control characters. Otherwise the template with "$n" replaced by word
// n of that line and "$(n)" or "$(n:letters)" by word n formatted with the format letters: word 0
// is the whole line, words 1 to 9 are split at white space outside quotes and parentheses (a
// word of three or more characters in double quotes loses them); a word the line does not have
// gives nothing. Anything else, an unfinished reference included, is copied as it stands.
std::string FindLineValue(const char* line, const char* lineTemplate);

} // namespace shell
