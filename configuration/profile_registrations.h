#pragma once
// The profile registrations of the configuration table (its PROFILE = 1 rows) as read and
// checked: a row registers its upper-cased NAME under the number in its VALUE unless the VALUE
// is no decimal number, is below 2 (0 and 1 are the meta profiles), or an earlier row registered
// the number or the name already. Any thread; one call, one connection.

#include "platform/ado/connection.h"

#include <string>
#include <vector>

namespace configuration {

struct ProfileRegistration {
    std::string name;  // NAME, upper-cased
    std::string value; // VALUE as read
    int number = 0;    // the registered number; only when fault is empty
    std::string fault; // why the row registers nothing; empty when it registers
};

// The registration rows in the order of their VALUE text, each checked against the rows before
// it. Reads on the connection string, or on the open connection when one is given. Database
// failures are thrown as a long.
std::vector<ProfileRegistration> ReadProfileRegistrations(BSTR connectionString, BSTR table,
                                                          _Connection* connection = nullptr);
// The error-log line (code 11014) of a row that registers nothing.
void ReportUnregistered(const ProfileRegistration& row);

} // namespace configuration
