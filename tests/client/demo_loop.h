#pragma once
// The loop a user runs through the client program to delete every record of the demo database
// that a condition chooses, and the listing that shows whether a record is still there: the
// checks of what a condition the server refuses or decides otherwise leaves behind.
#include "client_program.h"

#include <string>

namespace clienttest {

// ___ForAllRela(db=ELEMENT "<condition>" ___DeleteRecord 2) run by ___ShellnoSubst as the demo
// user.
inline ClientRun DeleteLoop(const std::string& condition) {
    return RunAsDemo({"call", "___ShellnoSubst",
                      "___ForAllRela(db=ELEMENT \"" + condition + "\" ___DeleteRecord 2)"},
                     kDemoPassword);
}

// Whether the call of a DeleteLoop answered 0.
inline bool AnsweredZero(const ClientRun& run) {
    return run.out.find("___ShellnoSubst -> 0\n") != std::string::npos;
}

// The listing of the records of ELEMENT whose NAME is name.
inline ClientRun ListNamed(const std::string& name) {
    return RunAsDemo({"select", "ELEMENT", "NAME = '" + name + "'"}, kDemoPassword);
}

// Whether a listing lists exactly one record.
inline bool ListsOne(const ClientRun& listing) {
    return listing.out.find("\n1 record\n") != std::string::npos;
}

} // namespace clienttest
