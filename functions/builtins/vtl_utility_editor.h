#pragma once
// The text editor of "___VtlUtility": the program the setting VANTREL_EDITOR names (the session's
// environment, which holds the process's), else "xdg-open", started on one file through
// ___ShellnoSubst; the shell does not wait for the editor's end. Run on the session's thread.

#include <string>

struct ISession;
struct VTL_DB_WD;

namespace builtins {

// The file name passes the session's substitution functions first; an empty name opens
// "syspar.h0" when that file exists, else the editor alone. The editor line's result (0 once
// started; the shell's code and "not found" message when it cannot start). The name is one word
// of the shell line, as a substituted value is (script/subst_line_quote.h); a name the line
// cannot carry (a ";", a line break): -1 with a 5154 line giving the reason, nothing started.
int OpenInEditor(ISession& session, VTL_DB_WD* context, const std::string& fileName);

} // namespace builtins
