#pragma once
// The data object of a drag in the client's process: one object that is both the data source a
// drag fills and the data object a drop reads, giving as data what was cached into it, in the
// order it was cached. Its calls are guarded by its own mutex; any thread.

#include "platform/com/data_object.h"

namespace platform::com {

// A new empty object, asked for the interface iid (IID_IDataSource, IID_IDataObject,
// IID_IUnknown): S_OK with one reference, E_POINTER, E_NOINTERFACE, E_OUTOFMEMORY.
HRESULT CreateDataTransferObject(REFIID iid, void** object);

} // namespace platform::com
