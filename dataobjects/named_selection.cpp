/*
 * Keeps selections of records under names that ignore case, so that separate calls can build,
 * combine, read and walk the same set. Calls that take a name look it up through Find and then
 * work on the entry's current selection, which Push can exchange until Pop. Adding or removing a
 * whole set first gathers all its record ids and only then changes the target, and the variants
 * for a shown view or another name lead into the same two methods. Callbacks may change the
 * registry, so the walks hold on to what they need beforehand.
 */
#include "dataobjects/named_selection.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/rec_buf_function_interface.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "interfaces/view_base_interface.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The test-mask bits under which the registry traces its creations.
constexpr int kTraceBits = 0x2C;

// The process's counter of generated names: sessions on several threads draw from it.
std::atomic<unsigned> g_generatedNames{0};

// The upper-case form serves as map key only; the entry keeps the name as it was given. The name
// must not be null, which the callers test first.
std::string Key(const char* name) {
    std::string key = name;
    base::ansi_upper(key);
    return key;
}

// The record ids other than 0 of the selection, read before any is changed (the selection may
// be the one they are applied to); none when its count or one of its ids cannot be had, so that
// an operation is applied to the whole set or not at all.
std::optional<std::vector<LONG>> RecordIds(IVantrelSelection* selection) {
    LONG count = 0;
    // No value means that the ids could not be read, while an empty list is a good answer from an
    // empty selection. AddSelection and RemoveSelection turn the first into -1 and the second into
    // 0.
    if (selection == nullptr || FAILED(selection->get_Count(&count)))
        return std::nullopt;
    std::vector<LONG> ids;
    for (LONG position = 0; position < count; ++position) {
        LONG id = 0;
        if (FAILED(selection->GetRecId(position, &id)))
            return std::nullopt;
        if (id != 0)
            ids.push_back(id);
    }
    return ids;
}

// The record's id, or 0 when it cannot be read.
LONG RecordId(IRecordBuffer* record) {
    LONG id = 0;
    if (record == nullptr || FAILED(record->get_RecID(&id)))
        return 0;
    return id;
}

CComPtr<IVantrelSelection> Shown(IViewBase* view) {
    CComPtr<IVantrelSelection> shown;
    // A failed call counts as no shown selection, whatever it may have left in the pointer.
    if (view == nullptr || FAILED(view->get_Shown(view, &shown)))
        shown.Release();
    return shown;
}

std::string FolderName(IVantrelSelection* selection) {
    CComPtr<IVantrelFolder> folder;
    CComBSTR name;
    // Each step needs the one before it, and a failure at any of them gives an empty name.
    if (selection == nullptr || FAILED(selection->get_Folder(&folder)) || folder == nullptr ||
        FAILED(folder->get_Name(&name)))
        return "";
    return name.ToAnsi();
}

} // namespace

NamedSelectionEntry::NamedSelectionEntry(CComPtr<IVantrelSelection> selection, std::string name)
    : m_current(std::move(selection)), m_name(std::move(name)) {}

int NamedSelectionEntry::Push(IVantrelSelection* selection) {
    // Comes before Pop, so a null selection leaves an earlier Push untouched.
    if (selection == nullptr)
        return 1;
    // Only one level is kept. With A current, pushing B and then C brings A back in between, so A
    // is what the next Pop restores.
    Pop();
    m_saved = std::move(m_current);
    m_current = selection;
    return 0;
}

void NamedSelectionEntry::Pop() {
    // Does nothing unless a selection is set aside, so an extra Pop keeps the current one.
    if (m_saved != nullptr)
        m_current = std::move(m_saved);
}

// The session is held as a plain pointer and may be null: creations are then not traced, and
// Selection_Info gives nothing for a selection that has records.
NamedSelection::NamedSelection(ISession* session) : m_session(session) {}

NamedSelection::~NamedSelection() = default;

NamedSelectionEntry* NamedSelection::Find(const char* name) {
    if (m_entries.empty() || empty(name))
        return nullptr;
    const auto found = m_entries.find(Key(name));
    return found != m_entries.end() ? found->second.get() : nullptr;
}

int NamedSelection::Selection_Create(IVantrelFolder* folder, const char* name) {
    int result = -1;
    if (!empty(name) && folder != nullptr) {
        const std::string key = Key(name);
        // An earlier selection of this name is dropped before the folder is asked, so after a
        // failed creation the name is unknown.
        m_entries.erase(key);
        CComPtr<IVantrelSelection> selection;
        if (SUCCEEDED(folder->CreateSelection(&selection)) && selection != nullptr) {
            m_entries[key] = std::make_unique<NamedSelectionEntry>(std::move(selection), name);
            result = 0;
        }
    }
    if (m_session != nullptr && (m_session->GetTestMask() & kTraceBits) == kTraceBits)
        errplog(3651, "Selection_Create(): SelectionId=%s -> ret=%d ", empty(name) ? "" : name,
                result);
    return result;
}

const char* NamedSelection::CreateUnique(IVantrelFolder* folder) {
    char name[32];
    do {
        // "___SeleSet" has 10 characters, so with up to 8 hexadecimal digits and the NUL at most
        // 19 of the 32 bytes are used. Numbers whose names are already taken are passed over.
        std::snprintf(name, sizeof name, "___SeleSet%x", ++g_generatedNames);
    } while (Find(name) != nullptr);
    if (Selection_Create(folder, name) != 0)
        return nullptr;
    // The pointer is to the entry's own string and ends with the entry.
    return Find(name)->GetName().c_str();
}

int NamedSelection::Delete(const char* name) {
    if (empty(name))
        return 2;
    // An unknown name also gives 0, unlike NamedRecordBuffer::Destroy, which answers -2.
    m_entries.erase(Key(name));
    return 0;
}

int NamedSelection::AddRecord(const char* name, IRecordBuffer* record) {
    NamedSelectionEntry* entry = Find(name);
    const LONG id = RecordId(record);
    // An id of 0 covers a null record, one whose id cannot be read and one that has the id 0; none
    // of them is added.
    if (entry == nullptr || id == 0)
        return -1;
    return entry->GetCurrent()->PutRecId(-1, id);
}

int NamedSelection::AddSelection(const char* name, IVantrelSelection* selection) {
    NamedSelectionEntry* entry = Find(name);
    // For an unknown target the source is not read at all; both cases end in the -1 below.
    const std::optional<std::vector<LONG>> ids =
        entry != nullptr ? RecordIds(selection) : std::nullopt;
    if (!ids)
        return -1;
    // Stays 0 for a source without ids; otherwise the answer for the last id is what the caller
    // gets.
    int result = 0;
    for (const LONG id : *ids)
        result = entry->GetCurrent()->PutRecId(-1, id);
    return result;
}

int NamedSelection::AddShown(const char* name, IViewBase* view) {
    // Tested here so that the view is not asked for its selection when the target is unknown.
    if (Find(name) == nullptr)
        return -1;
    // Holds the shown selection until AddSelection has read its ids.
    const CComPtr<IVantrelSelection> shown = Shown(view);
    return shown != nullptr ? AddSelection(name, shown) : -1;
}

int NamedSelection::AddNamed(const char* name, const char* other) {
    NamedSelectionEntry* source = Find(other);
    // Both names may be the same: the ids are listed before the first is put in, so the loop
    // cannot chase its own additions.
    return source != nullptr ? AddSelection(name, source->GetCurrent()) : -1;
}

int NamedSelection::RemoveRecord(const char* name, IRecordBuffer* record) {
    NamedSelectionEntry* entry = Find(name);
    const LONG id = RecordId(record);
    if (entry == nullptr || id == 0)
        return -1;
    return entry->GetCurrent()->RemoveRecId(id);
}

int NamedSelection::RemoveSelection(const char* name, IVantrelSelection* selection) {
    NamedSelectionEntry* entry = Find(name);
    // Reading everything first matters when source and target are one selection: taking ids out
    // during a walk by position could shift those still to come.
    const std::optional<std::vector<LONG>> ids =
        entry != nullptr ? RecordIds(selection) : std::nullopt;
    if (!ids)
        return -1;
    int result = 0;
    for (const LONG id : *ids)
        result = entry->GetCurrent()->RemoveRecId(id);
    return result;
}

int NamedSelection::RemoveShown(const char* name, IViewBase* view) {
    if (Find(name) == nullptr)
        return -1;
    const CComPtr<IVantrelSelection> shown = Shown(view);
    return shown != nullptr ? RemoveSelection(name, shown) : -1;
}

int NamedSelection::RemoveNamed(const char* name, const char* other) {
    NamedSelectionEntry* source = Find(other);
    // Naming the same selection twice takes out every id in it other than 0.
    return source != nullptr ? RemoveSelection(name, source->GetCurrent()) : -1;
}

int NamedSelection::Clear(const char* name) {
    NamedSelectionEntry* entry = Find(name);
    // Empties the selection but keeps the entry, so the name can be filled again.
    return entry != nullptr ? entry->GetCurrent()->RemoveAll() : -1;
}

long NamedSelection::GetCount(const char* name) {
    NamedSelectionEntry* entry = Find(name);
    LONG count = 0;
    // An unknown name, a failed count and an empty selection all give 0.
    if (entry == nullptr || FAILED(entry->GetCurrent()->get_Count(&count)))
        return 0;
    return count;
}

int NamedSelection::GetRecordAt(const char* name, long position, IRecordBuffer** record) {
    if (record == nullptr)
        return -1;
    *record = nullptr;
    NamedSelectionEntry* entry = Find(name);
    // The position goes on unchecked, so the selection itself answers for one out of range. The
    // out pointer was set to null beforehand and stays so for an unknown name.
    return entry != nullptr ? entry->GetCurrent()->GetRecordAt(position, record) : -1;
}

int NamedSelection::Clone(const char* name, IVantrelSelection** clone) {
    if (clone == nullptr)
        return -1;
    *clone = nullptr;
    NamedSelectionEntry* entry = Find(name);
    // The clone goes to the caller alone and is not entered under a name here.
    return entry != nullptr ? entry->GetCurrent()->Clone(clone) : -1;
}

int NamedSelection::Push(const char* name, IVantrelSelection* selection) {
    NamedSelectionEntry* entry = Find(name);
    return entry != nullptr ? entry->Push(selection) : -1;
}

int NamedSelection::Pop(const char* name) {
    NamedSelectionEntry* entry = Find(name);
    if (entry == nullptr)
        return -1;
    entry->Pop();
    return 0;
}

int NamedSelection::EnumSelection(const char* name, IRecBufFunction* function) {
    NamedSelectionEntry* entry = Find(name);
    if (entry == nullptr || function == nullptr)
        return -1;
    // The callback may destroy or replace the entry: the walk keeps the selection it began with.
    const CComPtr<IVantrelSelection> selection = entry->GetCurrent();
    return selection->EnumSelection(function);
}

char* NamedSelection::Selection_Info(const char* name, const char* text) {
    NamedSelectionEntry* entry = Find(name);
    if (entry == nullptr || text == nullptr)
        return nullptr;
    IVantrelSelection* selection = entry->GetCurrent();
    // The text is resolved in one of two ways: against the first record when there is one,
    // otherwise by the folder, which needs no record.
    if (GetCount(name) > 0) {
        CComPtr<IRecordBuffer> first;
        if (FAILED(selection->GetRecordAt(0, &first)) || first == nullptr) {
            errplog(3651, "NamedSelection::Selection_Info: get_RecordAt() failed");
            return nullptr;
        }
        // Only the way through a record needs the session; an empty selection is answered without
        // one.
        if (m_session == nullptr)
            return nullptr;
        VTL_DB_WD context;
        context.setCU(m_session);
        context.setIRecordBuffer(first);
        return heap_text_failure_as_none(m_session->SubstituteFunctions(&context, text));
    }
    CComPtr<IVantrelFolder> folder;
    if (FAILED(selection->get_Folder(&folder)) || folder == nullptr) {
        errplog(3651, "NamedSelection::Selection_Info: get_Folder() failed");
        return nullptr;
    }
    CComBSTR substituted;
    if (FAILED(folder->Substitute(CComBSTR(std::string_view(text)), &substituted)))
        return nullptr;
    const std::string result = substituted.ToAnsi();
    // An empty result becomes null, so callers meet one form of "nothing" and not two.
    return result.empty() ? nullptr : str_dup(result.c_str(), -1);
}

int NamedSelection::ForEach(const Visitor& visitor) {
    if (!visitor)
        return -1;
    // The visitor may change the registry: the entries are visited by a copy of their keys.
    std::vector<std::string> keys;
    for (const auto& [key, entry] : m_entries)
        keys.push_back(key);
    int result = 0;
    for (const std::string& key : keys) {
        // Looked up afresh for each key: entries removed by an earlier visit are skipped, and
        // names added during the walk are not visited.
        const auto found = m_entries.find(key);
        if (found == m_entries.end() || empty(found->second->GetName().c_str()))
            continue;
        NamedSelectionEntry& entry = *found->second;
        // A copy, because the visitor may destroy the entry and its name string with it.
        const std::string name = entry.GetName();
        LONG count = 0;
        // An unreadable count is reported as 0, and the entry is still visited.
        if (FAILED(entry.GetCurrent()->get_Count(&count)))
            count = 0;
        // The visitor's result does not end the walk. ForEach returns the last one, or 0 when
        // nothing was visited.
        result = visitor(name.c_str(), FolderName(entry.GetCurrent()).c_str(), count);
    }
    return result;
}

int NamedSelection::Dump(std::FILE* file) {
    if (file == nullptr)
        return -1;
    // The widths match those of the rows below. A name longer than 24 characters is printed whole
    // and pushes its row to the right.
    std::fprintf(file, "%-24s %6s %s\n", "SelectionID", "Size", "Table");
    std::fprintf(file, "%-24s %6s %s\n", "------------------------", "------",
                 "-----------------------------");
    // Each row's visitor returns 0, so Dump gives 0 for a registry without entries as well, after
    // printing the two heading lines.
    return ForEach([file](const char* name, const char* table, long size) {
        std::fprintf(file, "%-24s %6ld %s\n", name, size, table);
        return 0;
    });
}
