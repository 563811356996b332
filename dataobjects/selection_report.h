#pragma once
// The report of a failure caught by a selection method: a database error and a failed HRESULT go
// to the session's reports, anything else to the error log as "Unhandled Exception in <what>"
// (with " Folder=<name>" when there is a folder). Any thread; never throws.

#include <exception>

class CVantrelFolder;
class CVANTRELUser;

namespace dataobjects {

void ReportSelectionFailure(std::exception_ptr caught, CVANTRELUser* session,
                            const CVantrelFolder* folder, int code, const char* what);

} // namespace dataobjects
