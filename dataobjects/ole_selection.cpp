/*
 * Copies the state of a live selection into 8-bit texts and entries, and moves that copy through
 * an archive in either direction. FromSelection fills the fields, Serialize on a storing archive
 * writes them, and Serialize on a loading one fills another object from them. Both halves of
 * Serialize must keep the same field order, because the stream holds no field names.
 */
#include "dataobjects/ole_selection.h"

#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

namespace {

constexpr DWORD kNoSortValue = 0;
constexpr DWORD kSortValue = 1;
// The fewest bytes an entry takes: its record id and its flag.
constexpr std::size_t kSmallestEntry = 8;

} // namespace

const CRuntimeClass COleSelection::classCOleSelection = {"COleSelection", 1};

void COleSelection::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_reserved;
        WriteArchiveString(ar, m_criteria);
        WriteArchiveString(ar, m_sortFields);
        WriteArchiveString(ar, m_folderName);
        ar << static_cast<DWORD>(m_entries.size());
        for (const CVantrelSelection::Entry& entry : m_entries) {
            ar << entry.recId;
            if (entry.sortValue.empty()) {
                // An empty sort value costs just its flag; with no text following, it reads back
                // as empty.
                ar << kNoSortValue;
            } else {
                ar << kSortValue;
                WriteArchiveString(ar, entry.sortValue);
            }
        }
        return;
    }
    m_source = nullptr;
    ar >> m_reserved;
    ReadArchiveString(ar, m_criteria);
    ReadArchiveString(ar, m_sortFields);
    ReadArchiveString(ar, m_folderName);
    DWORD count = 0;
    ar >> count;
    // Comes before the reserve, so that a damaged count cannot demand the memory: 3 entries need
    // at least 24 bytes.
    ar.CheckCount(count, kSmallestEntry);
    m_entries.clear();
    m_entries.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        CVantrelSelection::Entry entry{0, {}};
        DWORD flag = 0;
        ar >> entry.recId >> flag;
        if (flag == kSortValue)
            ReadArchiveString(ar, entry.sortValue);
        m_entries.push_back(std::move(entry));
    }
}

HRESULT COleSelection::FromSelection(CVantrelSelection* source) {
    if (source == nullptr)
        return E_FAIL;
    try {
        // A plain pointer, with no reference added here. It stays set when a later step fails, so
        // the fields should be used after S_OK only.
        m_source = source;
        CComPtr<IVantrelFolder> folder;
        if (FAILED(source->get_Folder(&folder)) || folder == nullptr)
            return E_FAIL;
        CComBSTR name;
        if (FAILED(folder->get_Name(&name)))
            return E_FAIL;
        m_folderName = name.ToAnsi();
        m_reserved = static_cast<DWORD>(source->GetReserved());
        m_criteria = platform::com::WideToAnsi(source->GetCriteria());
        m_sortFields = platform::com::WideToAnsi(source->GetSortText());
        m_entries = source->GetEntries();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
