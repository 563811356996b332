#pragma once
// The two process-wide switches of the selections' read rights, CheckReadRights (on unless 0) and
// CheckOwnerWithCase (off unless not 0). Each is read once per process, at its first use, from
// the [PATH] entry of the ini file of the session asking, else from the process environment;
// session variables cannot change them. Any thread.

struct ISession;
class IniFile;

namespace dataobjects {

// The value of the [PATH] entry name of the ini when it holds a whole number, else of the
// process environment variable name when that does, else def.
long ReadSelectionSwitch(IniFile* ini, const char* name, long def);

// Whether selections limit their records to those the user may read.
bool IsReadRightsCheckOn(ISession* session);
// Whether the owner is compared with the user id as it is written (else ignoring case).
bool IsOwnerCompareWithCase(ISession* session);

} // namespace dataobjects
