#pragma once
// 32-bit handles that stand for objects where an interface hands an object's address out in a
// 32-bit integer. An object registers itself under a kind (a text naming its class) and revokes
// its handle before it goes; a revoked or unknown handle, or one asked for under another kind,
// resolves to null and is never dereferenced. Handles are not reused while the counter has not
// wrapped. One process-wide table, guarded by its own mutex; any thread.

#include "platform/com/win_types.h"

namespace platform::com {

// A new handle (1 or more) for the object; the object is not owned.
LONG RegisterObjectHandle(void* object, const char* kind);
// Forgets the handle; an unknown handle is ignored.
void RevokeObjectHandle(LONG handle);
// The object of the handle when it was registered under the kind, else null.
void* ResolveObjectHandle(LONG handle, const char* kind);
// The handle under which the object is registered with the kind (the lowest of several); 0 when
// it is not.
LONG FindObjectHandle(const void* object, const char* kind);

} // namespace platform::com
