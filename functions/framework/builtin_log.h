#pragma once
// The error-log lines of built-in functions, each begun with the prefix that names the session's
// number, its reference count and the context's folder: "(%d(%d):%s)". Kept with the function
// framework, so that the built-in functions of every room write them. The session's thread.

struct ISession;
struct VTL_DB_WD;

namespace builtins {

// One line of the error log with the code; session and context may be null (0 and "" then).
void LogCallLine(int code, ISession* session, VTL_DB_WD* context, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace builtins
