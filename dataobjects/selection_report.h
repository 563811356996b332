#pragma once
// The report of a failure caught by a selection method: a database error and a failed HRESULT go
// to the session's reports, anything else to the error log as "Unhandled Exception in <what>"
// (with "<separator>Folder=<name>" when there is a folder). The database's own message of such an
// error also goes to the error log ("Error in <what>...: <message>") and stays the thread's error
// information, where the method's caller reads it. Any thread; never throws.

#include <exception>

class CVantrelFolder;
struct ISession;

namespace dataobjects {

// The separator before the folder's name is " " for the query's steps, "; " for the reader's.
void ReportSelectionFailure(std::exception_ptr caught, ISession* session,
                            const CVantrelFolder* folder, int code, const char* what,
                            const char* separator = " ");

} // namespace dataobjects
