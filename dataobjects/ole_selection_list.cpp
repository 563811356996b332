/*
 * Carries a list of selection snapshots from a data source to a data object as a stream: a count,
 * then a class record and a body for each snapshot. The writer completes the stream in memory
 * before offering it, and the reader decodes the same layout in the same order. Both return 1 for
 * success and 0 for the failures they handle. Separately, each list is registered under a handle
 * while it lives, so that FromHandle can find it.
 */
#include "dataobjects/ole_selection_list.h"

#include "platform/com/com_ptr.h"
#include "platform/com/object_handles.h"

#include <new>
#include <vector>

namespace {

constexpr const char* kListKind = "COleSelectionList";
// The archives' buffer size.
constexpr int kArchiveBuffer = 4096;
// The fewest bytes an object record takes: a class tag, the reserved word, three empty texts
// and an entry count.
constexpr std::size_t kSmallestRecord = 2 + 4 + 3 + 4;

} // namespace

COleSelectionList::COleSelectionList()
    : m_handle(platform::com::RegisterObjectHandle(this, kListKind)) {}

COleSelectionList::~COleSelectionList() {
    platform::com::RevokeObjectHandle(m_handle);
}

COleSelectionList* COleSelectionList::FromHandle(LONG handle) {
    return static_cast<COleSelectionList*>(platform::com::ResolveObjectHandle(handle, kListKind));
}

int WriteObjectListToDataSource(const COleSelectionList& list, IDataSource* source,
                                const char* formatName) {
    const UINT format = RegisterClipboardFormat(formatName);
    if (format == 0 || source == nullptr)
        return 0;
    CComPtr<IStream> stream;
    // TRUE makes the stream own its memory block, which is freed with the last reference.
    if (FAILED(CreateStreamOnHGlobal(GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, 0), TRUE, &stream)))
        return 0;
    try {
        CArchive ar(stream, CArchive::store, kArchiveBuffer);
        ar << static_cast<DWORD>(list.m_objects.size());
        for (const std::unique_ptr<COleSelection>& object : list.m_objects) {
            ar.WriteClass(*object->GetRuntimeClass());
            object->Serialize(ar);
        }
        // Must precede the handover: until then the last part of the data is still in the
        // archive's buffer.
        ar.Close();
    } catch (const CArchiveException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    // Detach passes the reference on to the medium, so leaving the function does not release the
    // stream.
    medium.pstm = stream.Detach();
    const FORMATETC details{static_cast<CLIPFORMAT>(format), DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    return SUCCEEDED(source->CacheData(static_cast<CLIPFORMAT>(format), &medium, &details)) ? 1 : 0;
}

int ReadObjectListFromDataObject(COleSelectionList& list, IDataObject* data,
                                 const char* formatName) {
    const UINT format = RegisterClipboardFormat(formatName);
    if (format == 0 || data == nullptr)
        return 0;
    const FORMATETC wanted{static_cast<CLIPFORMAT>(format), DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&wanted, &medium)))
        return 0;
    if (medium.tymed != TYMED_ISTREAM || medium.pstm == nullptr) {
        ReleaseStgMedium(&medium);
        return 0;
    }
    CComPtr<IStream> stream;
    stream.Attach(medium.pstm);
    std::vector<std::unique_ptr<COleSelection>> read;
    try {
        // The writer leaves its stream at the end, and an archive measures from the current
        // position, so without this seek there could be nothing left to read.
        if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr)))
            return 0;
        CArchive ar(stream, CArchive::load, kArchiveBuffer);
        DWORD count = 0;
        ar >> count;
        // A record takes at least 13 bytes, so 26 bytes left allow a count of 2 at most.
        ar.CheckCount(count, kSmallestRecord);
        for (DWORD i = 0; i < count; ++i) {
            ar.ReadClass(COleSelection::classCOleSelection);
            auto object = std::make_unique<COleSelection>();
            object->Serialize(ar);
            read.push_back(std::move(object));
        }
    } catch (const CArchiveException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Moved over after all records were read, so a malformed stream leaves the list unchanged;
    // objects already in the list stay in front.
    for (std::unique_ptr<COleSelection>& object : read)
        list.m_objects.push_back(std::move(object));
    return 1;
}
