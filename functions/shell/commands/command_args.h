#pragma once
// What the file and variable commands of the ___Shell table share: their arguments split into
// words (the base library's word splitter, quotes removed), the whole argument as one path, and
// the opening of a file named in a script. Plain functions; any thread.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// The words of the arguments, each without its enclosing quotes; none for no arguments. At most
// most words are taken; the rest is dropped.
std::vector<std::string> ArgumentWords(const std::optional<std::string>& arguments,
                                       std::size_t most = SIZE_MAX);
// Word i of the words, or null when there are fewer (a log line shows it as "(null)").
const char* WordAt(const std::vector<std::string>& words, std::size_t i);
// Word i of the words, empty when there are fewer.
const std::string& WordText(const std::vector<std::string>& words, std::size_t i);
// The text after a command's ")" without the one blank or tab that separates it from the ")".
const char* TextAfterArguments(const char* rest);
// The whole arguments with one pair of enclosing quotes removed; empty for no arguments.
std::string ArgumentPath(const std::optional<std::string>& arguments);
// Opens the file of a script's path ("\" counts as "/") in the fopen mode; a directory is no
// file: null with errno EISDIR, as for any other path that cannot be opened.
std::FILE* OpenFile(const char* path, const char* mode);

} // namespace shell
