#pragma once
// ReadRecInfoArgs: the argument of "___ReadRecInfo", items separated by ";": a command, the
// reader's file set, "__DELETE__" or the update flag, the insert flag, the third flag,
// then the named items "pre=", "do=" and "post=". Pure; any thread.

#include <string>

struct ReadRecInfoArgs {
    std::string command;
    std::string fileSet;
    bool deleteMode = false;
    int updateFlag = 0;
    int insertFlag = 0;
    int thirdFlag = 1;
    std::string pre;
    std::string doCommand;
    std::string post;
};

// The substituted argument read: items trimmed of leading white space, flags read as decimal
// numbers (no number reads 0; all three 0 make the third 1), named items only behind the flags
// (behind "__DELETE__" in delete mode), the first of each kind.
ReadRecInfoArgs ParseReadRecInfoArgs(const std::string& argument);
