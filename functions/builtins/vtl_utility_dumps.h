#pragma once
// The diagnostic dumps of "___VtlUtility": each writes one of the session's internal tables to a
// text file, replacing it. Paths may use "\" as a separator. Run on the session's thread.

#include <string>

struct ISession;

namespace builtins {

// The raw configuration table: 0, or -1 when it cannot be written (also before the login).
int WriteConfigurationDump(ISession& session, const std::string& path);
// "\n# internal Environment\n" and the session's environment dictionary, USERPW shown as
// "<<<removed>>>": 0, or -1 with an error-log line (11000, the file name) when the file cannot
// be created.
int WriteEnvironmentDump(ISession& session, const std::string& path);
// The session's function tables: 0, or -1 with an error-log line (11000) when the file cannot be
// written.
int WriteFunctionsDump(ISession& session, const std::string& path);
// The status configuration, the user's element-type rights of every type, the link table with a
// time stamp: 0, or -1 when the file cannot be created.
int WriteStatusDump(ISession& session, const std::string& path);
int WriteRightsDump(ISession& session, const std::string& path);
int WriteLinksDump(ISession& session, const std::string& path);
// The modules of the process with their versions: 0, or -1 when the file cannot be created.
int WriteModulesDump(const std::string& path);
// The table of named selections: the writer's result, or -1 with an error-log line (11000)
// when the file cannot be created.
int WriteSelectionDump(ISession& session, const std::string& path);
// The process-wide record-id table: 0, or -1.
int WriteAtomListDump(const std::string& path);
// The loaded text dictionaries, with every entry of each when all is set: 0, or -1.
int WriteUtexDump(const std::string& path, bool all);
// The session's ini file, its included files merged, as a new ini file: 0, or -1 without an ini
// or when the file cannot be written.
int WriteMergedIni(ISession& session, const std::string& path);

} // namespace builtins
