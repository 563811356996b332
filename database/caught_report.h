#pragma once
// The report of an exception that ends a database operation, shared by the operations that
// report rather than pass on what they catch. Never throws.

struct ISession;

namespace database {

// Reports the exception being handled (call it only inside a catch block) under the code: a
// thrown long through the session's error information, a COM error through the session's error
// report (neither without a session), anything else as the error-log line unhandledText.
void ReportCaught(ISession* session, int code, const char* unhandledText);

} // namespace database
