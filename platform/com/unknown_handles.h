#pragma once
// Objects that a client hands to the server as 32-bit handles (where an interface passes an
// object's address in a 32-bit integer): the handle holds one reference on the object until it
// is revoked. The server resolves a handle to the interface it needs; a revoked, unknown or
// foreign handle (one of another kind of the handle table, object_handles.h), or an object
// without that interface, is refused. Any thread: the registrations are guarded by one mutex.

#include "platform/com/unknown.h"

namespace platform::com {

// A new handle (1 or more) for the object, holding one reference on it; 0 for null.
LONG RegisterUnknownHandle(IUnknown* object);
// Forgets the handle and releases its reference: true, or false for a handle that is not a
// registered object.
bool RevokeUnknownHandle(LONG handle);
// The handle's object asked for the interface iid (a new reference in *object): S_OK, or
// E_INVALIDARG (*object null) for a handle that is not a registered object or one without the
// interface; E_POINTER for a null result.
HRESULT ResolveUnknownHandle(LONG handle, REFIID iid, void** object);

} // namespace platform::com
