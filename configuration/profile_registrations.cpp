/*
 * Reads the registration rows in one pass and judges each against those accepted before it. Rows
 * with a fault are returned too, so that callers can report them or recognise a name whose row is
 * unusable.
 */
#include "configuration/profile_registrations.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "configuration/profile_recordset.h"

#include <charconv>
#include <map>
#include <set>

namespace configuration {

namespace {

constexpr int kErrUnregistered = 11014;
constexpr int kFirstProfileNumber = 2;

// The number of a VALUE, or a fault.
std::string ParseNumber(const std::string& value, int& number) {
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // from_chars stops at the first character that does not fit, so "12a" ends before the "a" and
    // is refused, as are leading blanks and a plus sign.
    if (value.empty() || error != std::errc() || stop != end)
        return "VALUE is not a decimal number";
    if (number < kFirstProfileNumber)
        return "the number is 0, 1 or negative";
    return std::string();
}

} // namespace

std::vector<ProfileRegistration> ReadProfileRegistrations(BSTR connectionString, BSTR table,
                                                          _Connection* connection) {
    std::vector<ProfileRegistration> rows;
    std::map<int, std::string> nameOfNumber;
    std::set<std::string> names;
    CProfileRecordset records(connectionString, table);
    records.Open("PROFILE = 1", connection);
    for (CProfileRecord* row = &records.MoveFirst(); !records.IsEOF(); row = &records.MoveNext()) {
        ProfileRegistration read;
        read.name = row->GetName();
        base::ansi_upper(read.name);
        read.value = row->GetValue();
        read.fault = ParseNumber(read.value, read.number);
        if (read.fault.empty()) {
            const auto taken = nameOfNumber.find(read.number);
            if (taken != nameOfNumber.end())
                read.fault = "the number is registered already under NAME=" + taken->second;
            else if (names.count(read.name))
                read.fault = "the name is registered already";
        }
        // Only accepted rows claim a number and a name. With A=3, B=3, B=4 the second row fails on
        // its number, yet the third still registers B under 4.
        if (read.fault.empty()) {
            nameOfNumber[read.number] = read.name;
            names.insert(read.name);
        }
        rows.push_back(std::move(read));
    }
    return rows;
}

void ReportUnregistered(const ProfileRegistration& row) {
    errplog(kErrUnregistered, "CProfileManager: profile row NAME=%s VALUE=%s is not registered: %s",
            row.name.c_str(), row.value.c_str(), row.fault.c_str());
}

} // namespace configuration
