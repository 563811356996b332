#pragma once
// The argument line that "___ReplicatorCopyFile" hands to the replicator's copy function, rebuilt
// from its substituted argument word by word (white space separates words outside quotes and
// parentheses). A word in quotes loses them and gets them back around it. A password option
// "-P"/"/P" (either case) with a value carries the value as a cipher text: the value (without
// its quotes, trimmed) is deciphered with the installation's key, or kept as it is when it is no
// cipher text, and the word becomes the option letters with the clear value in the value's
// quotes. A log option "-L"/"/L" (either case) with a value becomes "-L", or is dropped when the
// value starts with '0'. Each word is followed by a blank. Plain functions; any thread.

#include <string>

namespace builtins {

struct ReplCopyLine {
    std::string line;
    // The clear password put into the line ("" when there is none).
    std::string password;
};

ReplCopyLine RebuildReplCopyLine(const char* text);

} // namespace builtins
