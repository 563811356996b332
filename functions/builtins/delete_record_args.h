#pragma once
// The argument of "___DeleteRecord": an optional option number, an optional ";", then an optional
// command, and the part of the command that runs. Plain functions; any thread.

#include <string>

namespace builtins {

struct DeleteRecordArgs {
    // The option number modulo 16: bit 2 deletes without asking; the other bits mean nothing.
    int options = 0;
    // What follows the number and one ";" (blanks before each skipped); empty for none.
    std::string command;
};

// Leading blanks skipped; leading digits read as a decimal number modulo 16 (however many there
// are); blanks skipped; one ";" skipped; the rest is the command.
DeleteRecordArgs ParseDeleteRecordArgs(const char* argument);

// The command up to its first ";".
std::string FirstCommandPart(const std::string& command);

} // namespace builtins
