#pragma once
// The interactive condition test of "___VtlUtility": the named expressions of the context's
// procedure module (each group followed by its members) and then those of the process-wide list
// are offered in the client's choice dialog "condition" until the user cancels; each one chosen
// is evaluated against the context and its outcome shown as an information message. Run on the
// session's thread.

struct ISession;
struct VTL_DB_WD;

namespace builtins {

// Always 0; running out of memory for the list is logged (10000, "Out of Memory") and ends it.
int TestConditions(ISession& session, VTL_DB_WD* context);

} // namespace builtins
