#pragma once
// The connect string of an ini file's section, as a connection opens it: a Data Source that
// begins with "./" names a place in the folder of the ini file itself (not of the working folder),
// so an installation whose ini names its database so is found wherever its folder is copied or
// moved; every other connect string is taken as it is written. Texts in the system's code page.
// No state.

#include <optional>
#include <string>

class IniFile;

namespace database {

// The section's CONNECTSTRING; none when the section has none.
std::optional<std::string> IniConnectString(IniFile& ini, const char* section);

} // namespace database
