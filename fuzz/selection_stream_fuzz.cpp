// The clipboard stream of selection snapshots as a drop from outside brings it: any bytes are
// read or refused as a whole, every snapshot read has the lengths it announced, and a list read
// is written back and read again to the same snapshots.
#include "dataobjects/ole_selection_list.h"
#include "platform/com/com_ptr.h"
#include "platform/com/data_transfer_object.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFormat = "VantrelSys.FUZZ";

// A data object that gives the bytes as a stream under the format.
CComPtr<IDataObject> StreamData(const uint8_t* data, size_t size) {
    CComPtr<IDataSource> source;
    CComPtr<IDataObject> object;
    if (FAILED(platform::com::CreateDataTransferObject(IID_IDataSource,
                                                       reinterpret_cast<void**>(&source))) ||
        FAILED(source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&object))))
        std::abort();
    HGLOBAL block = GlobalAlloc(GHND, size);
    if (size > 0)
        std::memcpy(GlobalLock(block), data, size);
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &medium.pstm)) ||
        FAILED(source->CacheData(static_cast<CLIPFORMAT>(RegisterClipboardFormat(kFormat)), &medium,
                                 nullptr)))
        std::abort();
    return object;
}

bool Same(const COleSelection& a, const COleSelection& b) {
    if (a.m_reserved != b.m_reserved || a.m_criteria != b.m_criteria ||
        a.m_sortFields != b.m_sortFields || a.m_folderName != b.m_folderName ||
        a.m_entries.size() != b.m_entries.size())
        return false;
    for (size_t i = 0; i < a.m_entries.size(); ++i) {
        // A sort value is written only when there is one.
        if (a.m_entries[i].recId != b.m_entries[i].recId ||
            a.m_entries[i].sortValue != b.m_entries[i].sortValue)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    COleSelectionList list;
    if (ReadObjectListFromDataObject(list, StreamData(data, size), kFormat) == 0) {
        if (!list.m_objects.empty())
            std::abort();
        return 0;
    }
    CComPtr<IDataSource> source;
    if (FAILED(platform::com::CreateDataTransferObject(IID_IDataSource,
                                                       reinterpret_cast<void**>(&source))) ||
        WriteObjectListToDataSource(list, source, kFormat) != 1)
        std::abort();
    CComPtr<IDataObject> written;
    source->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&written));
    COleSelectionList again;
    if (ReadObjectListFromDataObject(again, written, kFormat) != 1 ||
        again.m_objects.size() != list.m_objects.size())
        std::abort();
    for (size_t i = 0; i < list.m_objects.size(); ++i) {
        if (!Same(*list.m_objects[i], *again.m_objects[i]))
            std::abort();
    }
    return 0;
}
