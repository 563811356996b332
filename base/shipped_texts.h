#pragma once
// Where the text dictionaries shipped with this module are found: the folder "etc" beside the
// module's own file, laid out as the start-up environment's search path expects it (program
// path = the module's directory, language postfix "de"). Plain function; any thread.

#include <string>

namespace base {

// "<executable dir>;<module dir>/etc/txt.de;<module dir>/etc/txt;<module dir>/etc;<module dir>",
// a directory list for UtexRef::Open; empty when the module's file cannot be found.
std::string ShippedUtexPathList();

} // namespace base
