#pragma once
// The status trace: one line per status change that "___ChangeStatus" ran, written to the file
// that the ini's section "misc" names (StatusTraceFile, substituted for the context of the first
// change) when the line's level does not exceed StatusTraceLevel (default 1; below 1 off). The
// file and the level are read once per process, under a lock, at the first change; each line
// names the user of the session that made the change and is one write to the file opened for
// appending, so lines of several sessions never mix. When the file cannot be opened the trace is
// off for the rest of the process (one 3449 line in the error log). Any thread.

struct ISession;
struct VTL_DB_WD;

namespace builtins {

// The line of a run: the nesting level of the call, the result and the target key (may be
// blank).
void TraceStatusChange(ISession& session, VTL_DB_WD* context, int nesting, int result,
                       const char* targetKey);

} // namespace builtins
