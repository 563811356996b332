#pragma once
// COleSelection: the snapshot of a selection that a drag carries: the selection's reserved word,
// criteria, sort fields, folder name and its entries {record id, sort value} in order, written
// and read as the class "COleSelection", schema 1, of an archive. Record ids name records of
// this process only; the texts let a receiver query again. Used by one thread; the snapshot
// does not refer to its source after FromSelection.

#include "dataobjects/object_archive.h"
#include "dataobjects/vantrel_selection.h"

#include <string>
#include <vector>

class COleSelection {
public:
    static const CRuntimeClass classCOleSelection;

    const CRuntimeClass* GetRuntimeClass() const { return &classCOleSelection; }
    // Writes (storing) or reads (loading) the snapshot after its class part. Reading keeps a sort
    // value only for the flag 1, checks each length against the stream first, and throws
    // CArchiveException for a short or malformed stream.
    void Serialize(CArchive& ar);
    // Fills the snapshot from the source: S_OK, or E_FAIL for a null source, a source without
    // folder or a step that fails.
    HRESULT FromSelection(CVantrelSelection* source);

    CVantrelSelection* m_source = nullptr; // null in a snapshot read from a stream
    DWORD m_reserved = 0;
    std::string m_criteria;
    std::string m_sortFields;
    std::string m_folderName;
    std::vector<CVantrelSelection::Entry> m_entries;
};
