#pragma once
// The arguments of the import's public functions, read from their substituted texts. Options
// are compared without regard to case. No state; any thread.

#include <string>

namespace exchange {

// "___ImportCheck": "-silent" alone (record mode, silent), or a map name optionally followed by
// "-silent" (package mode). "-silent" counts only as the whole remaining text, so any other first
// word is a map name. An empty text: record mode, not silent.
struct ImportCheckArgs {
    std::string map; // empty: record mode
    bool silent = false;
};
ImportCheckArgs ReadImportCheckArgs(const std::string& line);

// "___ImportDlg": the map name, then "-nounpack", then "-noexec", each only when the remaining
// text begins with it and only in that order; the rest goes to the execution unchanged. Of the
// rest, read as the execution reads it, "-silent" makes the import silent, and the first word
// after the execution's options names the package (unquoted).
struct ImportDlgArgs {
    std::string map; // empty: no map name given
    bool unpack = true;
    bool execute = true;
    std::string rest;
    bool silent = false;
    std::string package; // empty: none named, the client chooses
};
ImportDlgArgs ReadImportDlgArgs(const std::string& line);

// "___ImportExecute" and "___ImportUnPack": the map name (the first word, unquoted), then
// "-noshow", then "-silent", each only when the remaining text begins with it and only in that
// order.
struct ImportExecuteArgs {
    std::string map; // empty: no map name given
    bool noshow = false;
    bool silent = false;
};
ImportExecuteArgs ReadImportExecuteArgs(const std::string& line);

// "___ImportElement": the words "-silent" and "-struct" in any order, each when a word begins
// with it; other words are ignored.
struct ImportElementArgs {
    bool silent = false;
    bool structure = false;
};
ImportElementArgs ReadImportElementArgs(const std::string& line);

} // namespace exchange
