// Dropped storages from outside: the class id of any image is read from within the image or
// refused, through the storage as a drop target reads it and straight from the bytes alike.
#include "platform/com/com_ptr.h"
#include "platform/com/compound_file_image.h"
#include "platform/com/storage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CComPtr<IStorage> storage;
    if (FAILED(platform::com::CreateStorageOnImage(data, size, &storage)))
        std::abort();
    CLSID fromStorage = CLSID_NULL;
    const HRESULT hr = ReadClassStg(storage, &fromStorage);
    CLSID fromImage = CLSID_NULL;
    const bool read = platform::com::ReadRootClassId(data, size, fromImage);
    if (read != SUCCEEDED(hr) || (read && !IsEqualGUID(fromStorage, fromImage)) ||
        (!read && !IsEqualGUID(fromStorage, CLSID_NULL)))
        std::abort();
    return 0;
}
