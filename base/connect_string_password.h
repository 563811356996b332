#pragma once
// The password item of a database connect string, so that calls that hand the connect string on
// can keep the password out of their traces.

#include <string>

namespace base {

// The value of the connect string's "Password=" item (name in any case, blanks around the name
// and before "="), up to the next ";"; empty when it has none.
std::string ConnectStringPassword(const std::string& connectString);

} // namespace base
