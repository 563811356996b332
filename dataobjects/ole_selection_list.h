#pragma once
// COleSelectionList: the object list of selection snapshots that a selection's Serialize and
// DeSerialize are handed as a 32-bit handle (the list registers itself in the handle table while
// it lives), and the clipboard stream that carries such a list in a drag: the object count
// (4 bytes) and one object record per snapshot, on a stream on global memory under a format
// registered by name. Whoever holds a list owns its snapshots; one thread at a time.

#include "dataobjects/ole_selection.h"
#include "platform/com/data_object.h"

#include <deque>
#include <memory>

class COleSelectionList {
public:
    COleSelectionList();
    ~COleSelectionList();
    COleSelectionList(const COleSelectionList&) = delete;
    COleSelectionList& operator=(const COleSelectionList&) = delete;

    // The list's handle, and the list behind a handle (null for any other handle).
    LONG Handle() const { return m_handle; }
    static COleSelectionList* FromHandle(LONG handle);

    std::deque<std::unique_ptr<COleSelection>> m_objects; // the head first

private:
    LONG m_handle;
};

// Writes the list into the data source under the format name, on a new stream that the source
// then holds: 1, or 0 when the format cannot be registered or the stream cannot be made or
// written.
int WriteObjectListToDataSource(const COleSelectionList& list, IDataSource* source,
                                const char* formatName);
// Appends the snapshots that the data object gives under the format name: 1, or 0 when the
// format cannot be registered, no stream comes in it, or the stream is short or malformed or
// holds any other class (the snapshots read so far are deleted then). Each count and length is
// checked against the bytes left before anything is allocated.
int ReadObjectListFromDataObject(COleSelectionList& list, IDataObject* data,
                                 const char* formatName);
