#pragma once
// The module's registration under HKEY_CLASSES_ROOT of the registry store: the ProgID and CLSID
// keys of each creatable class, with modulePath as its InprocServer32, and the type library's
// key. Unregistration removes them again but keeps the key CLSID. Both answer S_OK or the first
// failing HRESULT (0x8007xxxx with the registry's error number); a key that is already missing
// is no failure of the unregistration. Each saves the registry file once: a failure leaves the
// file as it was.

#include "platform/com/hresult.h"

#include <string>

namespace session {

HRESULT RegisterServer(const std::string& modulePath);
HRESULT UnregisterServer();

} // namespace session
