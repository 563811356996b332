#pragma once
// How server code opens a session's folder by name: through the session's IVantrelUser, so that
// the folder comes from (and stays in) the session's folder registry. The folder interface comes
// back with a reference the caller releases.

#include "platform/com/hresult.h"

#include <string>

struct IVantrelFolder;
struct IVantrelUser;

// GetFolder of the session interface with the name as a BSTR: its HRESULT; E_POINTER for a null
// session or out pointer.
HRESULT GetFolderA(IVantrelUser* user, const std::string& name, IVantrelFolder** folder);
HRESULT GetFolderW(IVantrelUser* user, const std::u16string& name, IVantrelFolder** folder);
