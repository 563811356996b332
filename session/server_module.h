#pragma once
// The server module's exports, with C linkage, through which a client that loaded the module
// reaches it. The module's creatable classes are VantrelApplication and VantrelHelper; their
// class factories and a resident application object (which does not keep the module loaded)
// exist from the load of the module to its unload. Any thread.

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

extern "C" {

// The class factory of a creatable class, queried for iid: S_OK, E_POINTER for a null object,
// CLASS_E_CLASSNOTAVAILABLE for a class the module does not make (*object null then).
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                 void** object);
// S_OK when no object that the module handed out lives and no client holds a lock on it (the
// module may be unloaded); else S_FALSE.
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow();
// Writes the module's classes and type library into the registry store, the module's own file
// as their server: S_OK or the first failure.
__attribute__((visibility("default"))) HRESULT DllRegisterServer();
// Removes what DllRegisterServer wrote (the key CLSID stays): S_OK or the first failure.
__attribute__((visibility("default"))) HRESULT DllUnregisterServer();
// The 32-bit handle under which the client's object (a data object or data source of a drag)
// is passed to the module's methods; it holds one reference on the object until it is revoked.
// 0 for null.
__attribute__((visibility("default"))) LONG VantrelRegisterHandle(IUnknown* object);
// Gives up the handle and its reference: S_OK, or E_INVALIDARG for a handle that is not a
// registered object (one the module gave up already, as a drop does).
__attribute__((visibility("default"))) HRESULT VantrelRevokeHandle(LONG handle);
}
